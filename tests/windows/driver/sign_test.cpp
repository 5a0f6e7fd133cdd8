// "sign" through the Windows host: the key stays in its CryptoAPI container and signs through
// the provider the choice rule picks; xmlsec1, trusting only the test CA, checks every
// signature and rejects a tampered copy.
#include <unistd.h>

#include "base64.h"
#include "responsefields.h"
#include "testdocuments.h"
#include "winehosttest.h"
#include "xmlsecverify.h"

namespace {

using responsefields::errorCode;
using responsefields::text;

const char kName[] = "Sam Signer";
const char kEmail[] = "sam.signer@example.com";
const char kAbn[] = "51824753556";

const char* const kRichDocument = testdocuments::rich;
const char* const kSmallDocument = testdocuments::small;

CertificateSpec signer(const std::string& label, const std::string& name = kName) {
    CertificateSpec spec;
    spec.label = label;
    spec.commonName = name;
    spec.emailAltNames = {kEmail};
    spec.abn = kAbn;
    return spec;
}

jsonxx::Object details(const std::string& name = kName) {
    return userDetails(name, kEmail, kAbn, {hexText(defaultAki())});
}

class SignTest : public WineHostTest {
protected:
    // Verifies signature index of the document with xmlsec1, trusting only the test CA.
    xmlsecverify::Outcome verify(const std::string& xml, int index) {
        const std::string path = files.file("signed-" + std::to_string(++written) + ".xml");
        writeFile(path, xml);
        return xmlsecverify::verifySignature(path, store().caPemPath(), index);
    }

    void expectBothVerify(const std::string& xml) {
        for (int index : {1, 2}) {
            const auto outcome = verify(xml, index);
            EXPECT_TRUE(outcome.verified) << "signature " << index << "\n"
                                          << outcome.output << "\n"
                                          << xml;
        }
    }

    int written = 0;
};

TEST_F(SignTest, EveryAlgorithmSignsAndATamperedCopyIsRejected) {
    const IssuedCertificate certificate = store().add(signer("signer"));
    const struct {
        const char* requested;
        const char* signatureMethod;
    } rows[] = {
        {"RSA_SHA1", "http://www.w3.org/2000/09/xmldsig#rsa-sha1"},
        {"RSA_SHA256", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {"RSA_SHA512", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {"", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
    };
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.requested);
        const jsonxx::Object response =
            send(*host, signrequests::sign(details(), {kRichDocument}, row.requested));
        ASSERT_EQ(text(response, "result"), "ok") << response.json();
        const std::vector<std::string> documents = signedDocuments(response);
        ASSERT_EQ(documents.size(), 1u);
        const std::string& xml = documents[0];
        EXPECT_EQ(count(xml, std::string("Algorithm=\"") + row.signatureMethod + "\""), 2);
        // The selected certificate is the one in the key information.
        const std::string der(certificate.der.begin(), certificate.der.end());
        EXPECT_EQ(count(xml, "<X509Certificate>" + Base64::encode(der) + "</X509Certificate>"), 2);
        expectBothVerify(xml);

        std::string tampered = xml;
        tampered.replace(tampered.find(">100.00<"), 8, ">100.01<");
        EXPECT_FALSE(verify(tampered, 1).verified) << "inside CounterpartData";
        EXPECT_TRUE(verify(tampered, 2).verified) << "RenderedData is untouched";
    }
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

// The key is opened once while its certificate stays selected: after its container is gone,
// the open key still signs.
TEST_F(SignTest, TheKeyIsOpenedOnceForAllSignaturesOfItsCertificate) {
    const IssuedCertificate certificate = store().add(signer("signer"));
    auto host = startHost({{"TARN_VERBOSE_LOGGING", "ON"}});
    const std::vector<std::string> documents = {kSmallDocument, kRichDocument, kSmallDocument};
    for (const char* algorithm : {"RSA_SHA256", "RSA_SHA1"}) {
        const auto signedXml =
            signedDocuments(send(*host, signrequests::sign(details(), documents, algorithm)));
        ASSERT_EQ(signedXml.size(), 3u);
        for (const std::string& xml : signedXml) expectBothVerify(xml);
    }
    store().deleteKey(certificate);
    const auto after =
        signedDocuments(send(*host, signrequests::sign(details(), {kSmallDocument})));
    ASSERT_EQ(after.size(), 1u);
    expectBothVerify(after[0]);
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    // Fourteen signatures, one key.
    EXPECT_EQ(count(log(), "DEBUG XMLSigner - pKeyProvInfo->pwszContainerName=tarn-test-"), 1)
        << log();
}

// The certificate is selected while its key can be opened; the key is gone when the first
// signature needs it.
TEST_F(SignTest, AKeyGoneAfterTheSelectionIsReportedWithTheSystemsCode) {
    const IssuedCertificate certificate = store().add(signer("signer"));
    auto host = startHost();
    ASSERT_EQ(text(send(*host, versionRequest(details())), "result"), "ok");
    store().deleteKey(certificate);
    const jsonxx::Object response = send(*host, signrequests::sign(details(), {kSmallDocument}));
    EXPECT_EQ(errorCode(response), 105) << response.json();
    const std::string prefix = "Failed to acquire private key. System error code = ";
    const std::string message = text(response, "error_message");
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(std::stoul(message.substr(prefix.size())), 0u) << message;
    EXPECT_FALSE(response.has<jsonxx::Array>("signed_data"));
    EXPECT_NE(log().find("ERROR XMLSigner - " + message), std::string::npos) << log();
    // The host goes on serving.
    EXPECT_EQ(host->request(R"({"type":"version"})"), winehost::versionResponse());
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

// The provider named in the key provider information: every "Microsoft" provider is replaced by
// the Enhanced RSA and AES provider (type 24), which signs with SHA-2; any other name is kept
// with its type.
TEST_F(SignTest, TheProviderChoiceRuleDecidesWhatTheKeyCanSign) {
    const struct {
        const char* name;  // certificate name, to select it
        RecordedProvider provider;
        bool sha256;  // can it sign RSA_SHA256 (it always signs RSA_SHA1)?
    } rows[] = {
        {"Aes Provider", {"Microsoft Enhanced RSA and AES Cryptographic Provider", 24}, true},
        {"Enhanced Provider", {"Microsoft Enhanced Cryptographic Provider v1.0", 1}, true},
        {"Base Provider", {"Microsoft Base Cryptographic Provider v1.0", 1}, true},
        {"Strong Provider", {"Microsoft Strong Cryptographic Provider", 1}, true},
        // Kept as recorded: the full RSA provider type, which has no SHA-2 hashes.
        {"Lower Case Provider", {"microsoft enhanced cryptographic provider v1.0", 1}, false},
    };
    for (const auto& row : rows) store().add(signer(row.name, row.name), row.provider);
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto sha1 = signedDocuments(
            send(*host, signrequests::sign(details(row.name), {kSmallDocument}, "RSA_SHA1")));
        ASSERT_EQ(sha1.size(), 1u);
        expectBothVerify(sha1[0]);
        const jsonxx::Object sha256 =
            send(*host, signrequests::sign(details(row.name), {kSmallDocument}, "RSA_SHA256"));
        if (row.sha256) {
            const auto documents = signedDocuments(sha256);
            ASSERT_EQ(documents.size(), 1u) << sha256.json();
            expectBothVerify(documents[0]);
        } else {
            EXPECT_EQ(errorCode(sha256), 105) << sha256.json();
            EXPECT_FALSE(sha256.has<jsonxx::Array>("signed_data"));
        }
    }
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

// XML from a request is untrusted: no DOCTYPE, so no external DTD and no entity.
TEST_F(SignTest, HostileDocumentsAreRefusedAndTheHostKeepsSigning) {
    store().add(signer("signer"));
    const std::string secret = "TOP-SECRET-" + std::to_string(getpid()) + "-CONTENT";
    const std::string secretPath = files.file("secret.txt");
    writeFile(secretPath, secret);
    writeFile(files.file("secret.dtd"), "<!ENTITY leak \"" + secret + "\">");
    const std::string fileUri = "file:///" + WinePrefix::windowsPath(secretPath);
    const std::string dtdPath = WinePrefix::windowsPath(files.file("secret.dtd"));

    const struct {
        const char* what;
        std::string xml;
        int code;
    } rows[] = {
        {"malformed", "<Root><CounterpartData></Root>", 103},
        {"not XML", "just some text", 103},
        {"external entity",
         "<!DOCTYPE Root [<!ENTITY xxe SYSTEM \"" + fileUri +
             "\">]><Root><CounterpartData>&xxe;</CounterpartData><RenderedData/></Root>",
         103},
        {"external entity by path",
         "<!DOCTYPE Root [<!ENTITY xxe SYSTEM \"" + WinePrefix::windowsPath(secretPath) +
             "\">]><Root><CounterpartData>&xxe;</CounterpartData><RenderedData/></Root>",
         103},
        {"external DTD",
         "<!DOCTYPE Root SYSTEM \"" + dtdPath +
             "\"><Root><CounterpartData>&leak;</CounterpartData><RenderedData/></Root>",
         103},
        {"entity expansion bomb", testdocuments::entityBomb(), 103},
        {"internal DOCTYPE",
         "<!DOCTYPE Root [<!ENTITY a \"b\">]><Root><CounterpartData>&a;</CounterpartData>"
         "<RenderedData/></Root>",
         103},
        {"no RenderedData", "<Root><CounterpartData>c</CounterpartData></Root>", 104},
    };
    auto host = startHost({{"TARN_VERBOSE_LOGGING", "ON"}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const jsonxx::Object response =
            send(*host, signrequests::sign(details(), {kSmallDocument, row.xml}));
        EXPECT_EQ(errorCode(response), row.code) << response.json();
        EXPECT_FALSE(response.has<jsonxx::Array>("signed_data"));
        EXPECT_EQ(response.json().find(secret), std::string::npos);
    }
    const auto good = signedDocuments(send(*host, signrequests::sign(details(), {kSmallDocument})));
    ASSERT_EQ(good.size(), 1u);
    expectBothVerify(good[0]);
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    EXPECT_EQ(log().find(secret), std::string::npos);
}

}  // namespace
