// "sign" requests through the real host: every signature is checked by xmlsec1, which trusts
// only the test CA, and every failure is answered while the host keeps serving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "answerbound.h"
#include "base64.h"
#include "hostexpectations.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "responsefields.h"
#include "signerdetails.h"
#include "tempdir.h"
#include "testdocuments.h"
#include "textcount.h"
#include "xmlsecverify.h"

namespace {

// The same three values feed the request's user details and the test certificate's subject fields,
// so the request and the certificate describe one signer.
const char kName[] = "Sam Signer";
const char kEmail[] = "sam.signer@example.com";
const char kAbn[] = "51824753556";

const char* const kRichDocument = testdocuments::rich;
const char* const kSmallDocument = testdocuments::small;

// Compared for equality, not as a prefix, because it does not end in '*'; it is shared by every
// row whose document carries a DOCTYPE.
const char kDoctypeRefused[] =
    "Failed to parse request XML data. The document has a document type declaration (DOCTYPE), "
    "which is not accepted";

// Elements nested the given number of levels deep.
std::string nested(int levels) {
    // Opening tags first, then the same number of closing tags: nested(3) gives
    // "<a><a><a></a></a></a>", three levels deep.
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

// Built from the same constants as signerCertificate, so the request names the certificate the
// store holds.
jsonxx::Object userDetails() {
    return signerDetails(kName, kEmail, kAbn);
}

// The XML goes out as base64 under "data". An empty id leaves the "id" key out entirely, which is
// how the tests send a document without an id.
jsonxx::Object document(const std::string& xml, const std::string& id = "") {
    jsonxx::Object object;
    object << "data" << Base64::encode(xml);
    if (!id.empty()) object << "id" << id;
    return object;
}

// An empty algorithm leaves "signature_algorithm" out; the first test's last row shows the host
// then signs with RSA-SHA256.
jsonxx::Object signRequest(const std::vector<jsonxx::Object>& documents,
                           const std::string& algorithm = "") {
    jsonxx::Array data;
    for (const jsonxx::Object& d : documents) data << d;
    jsonxx::Object request;
    request << "type"
            << "sign"
            << "user_details" << userDetails() << "xml_data" << data;
    if (!algorithm.empty()) request << "signature_algorithm" << algorithm;
    return request;
}

using responsefields::errorCode;
using responsefields::text;

// Other tests reuse this spec under a different label and change only its validity or extensions,
// so every certificate they add matches the request's user details.
CertificateSpec signerCertificate(const std::string& label) {
    CertificateSpec spec;
    spec.label = label;
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    spec.abn = kAbn;
    return spec;
}

// Each test gets fresh temporary directories and a fresh NSS store. Hosts started here write their
// log into the home directory and read certificates from the store directory.
class SignRequestTest : public ::testing::Test {
protected:
    // Adds the signer certificate before any test starts a host, so every host started by
    // startHost finds it in the store.
    void SetUp() override { signer = store.add(signerCertificate("signer")); }

    // The store path is passed through TARN_NSS_DB, so certificates must be added before this call
    // for a host to see them.
    std::unique_ptr<HostProcess> startHost() {
        HostProcess::Options options;
        options.environment = hostEnvironment(home.path());
        options.environment["TARN_NSS_DB"] = store.path();
        return std::make_unique<HostProcess>(options);
    }

    // When the host gives no answer, or one that does not parse, a non-fatal failure is recorded
    // and an empty object is returned, so the test goes on and its field checks report the gap.
    jsonxx::Object send(HostProcess& host, const jsonxx::Object& request) {
        const auto answer = host.request(request.json());
        jsonxx::Object response;
        EXPECT_TRUE(answer && response.parse(*answer)) << (answer ? *answer : "no answer");
        return response;
    }

    // The signed documents of an answer, decoded.
    std::vector<std::string> signedDocuments(const jsonxx::Object& response) {
        std::vector<std::string> documents;
        if (!response.has<jsonxx::Array>("signed_data")) return documents;
        const jsonxx::Array& data = response.get<jsonxx::Array>("signed_data");
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::string encoded = text(data.get<jsonxx::Object>(i), "data");
            // The base64 text must be one unbroken line; a line-wrapped encoding fails this check
            // even when it would decode.
            EXPECT_EQ(encoded.find('\n'), std::string::npos);
            documents.push_back(Base64::decode(encoded));
        }
        return documents;
    }

    // Each call writes a new numbered file, so no check overwrites the input of another.
    // Verification trusts only the fixture CA, and the index picks the first or second Signature
    // element.
    xmlsecverify::Outcome verify(const std::string& xml, int index) {
        const std::string path = files.file("signed-" + std::to_string(++written) + ".xml");
        writeFile(path, xml);
        return xmlsecverify::verifySignature(path, store.caPemPath(), index);
    }

    // Every signed document carries two signatures, one per signed element, and both are checked
    // on the same text.
    void expectBothVerify(const std::string& xml) {
        for (int index : {1, 2}) {
            const auto outcome = verify(xml, index);
            EXPECT_TRUE(outcome.verified) << "signature " << index << "\n"
                                          << outcome.output << "\n"
                                          << xml;
        }
    }

    // Read from the home directory given to the host, so it shows only what hosts of this test
    // have logged.
    std::string log() const { return readFile(home.file("tarn-signing.log")); }

    // Declaration order matters: data must be built before store, which is constructed from
    // data.path().
    TempDir home{"tarn-sign-home"};
    TempDir data{"tarn-sign-db"};
    TempDir files{"tarn-sign-files"};
    NssFixture store{data.path()};
    IssuedCertificate signer;
    // Counter that numbers the files verify writes.
    int written = 0;
};

// The same rich document is signed once per row. The last row sends no algorithm and expects
// RSA-SHA256.
TEST_F(SignRequestTest, EverySignatureVerifiesForEveryAlgorithm) {
    const struct {
        const char* requested;  // "" for none
        const char* signatureMethod;
        const char* digestMethod;
    } rows[] = {
        {"RSA_SHA1", "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
         "http://www.w3.org/2000/09/xmldsig#sha1"},
        {"RSA_SHA256", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
         "http://www.w3.org/2001/04/xmlenc#sha256"},
        {"RSA_SHA512", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
         "http://www.w3.org/2001/04/xmlenc#sha512"},
        {"", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
         "http://www.w3.org/2001/04/xmlenc#sha256"},
    };
    // One host serves every row, so each row also checks that the host keeps signing after earlier
    // requests.
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.requested);
        const jsonxx::Object response =
            send(*host, signRequest({document(kRichDocument, "rich")}, row.requested));
        ASSERT_EQ(text(response, "result"), "ok") << response.json();
        EXPECT_NE(text(response, "cert_expiry"), "");
        EXPECT_NE(text(response, "cert_issuer"), "");
        EXPECT_NE(text(response, "cert_serial"), "");
        const auto documents = signedDocuments(response);
        ASSERT_EQ(documents.size(), 1u);
        const std::string& xml = documents[0];
        // rfind(..., 0) == 0 is a starts-with test on the XML declaration.
        EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << xml;
        // Two occurrences each: one per Signature element, because each signature names its own
        // algorithms.
        EXPECT_EQ(count(xml, std::string("Algorithm=\"") + row.signatureMethod + "\""), 2);
        EXPECT_EQ(count(xml, std::string("Algorithm=\"") + row.digestMethod + "\""), 2);
        // Each Signature is the last child of its element and filters on that element.
        EXPECT_NE(xml.find("</Signature></CounterpartData>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("</Signature></RenderedData>"), std::string::npos) << xml;
        // Each signature's reference is narrowed by an intersect filter to its own element.
        EXPECT_NE(xml.find("Filter=\"intersect\">//CounterpartData</XPath>"), std::string::npos);
        EXPECT_NE(xml.find("Filter=\"intersect\">//RenderedData</XPath>"), std::string::npos);
        expectBothVerify(xml);
    }
}

// The full Transforms sequence checked here belongs to the RenderedData signature: filter,
// enveloped-signature, then canonicalization with comments.
TEST_F(SignRequestTest, TransformsAndKeyInformationHaveTheFixedShape) {
    auto host = startHost();
    const auto documents = signedDocuments(send(*host, signRequest({document(kSmallDocument)})));
    ASSERT_EQ(documents.size(), 1u);
    const std::string& xml = documents[0];
    const std::string transforms =
        "<Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2002/06/xmldsig-filter2\">"
        "<XPath xmlns=\"http://www.w3.org/2002/06/xmldsig-filter2\" "
        "Filter=\"intersect\">//RenderedData</XPath></Transform>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments\"/>"
        "</Transforms>";
    EXPECT_NE(xml.find(transforms), std::string::npos) << xml;
    EXPECT_EQ(count(xml,
                    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/"
                    "REC-xml-c14n-20010315#WithComments\"/>"),
              2);
    // An empty URI references the whole document; only the filter transform above narrows it to
    // one element.
    EXPECT_EQ(count(xml, "<Reference URI=\"\">"), 2);
    EXPECT_EQ(count(xml, "<KeyInfo><KeyValue><RSAKeyValue><Modulus>"), 2);
    // The certificate in the key information is the selected one.
    const std::string der(signer.der.begin(), signer.der.end());
    EXPECT_EQ(count(xml, "<X509Data><X509Certificate>" + Base64::encode(der) +
                             "</X509Certificate></X509Data></KeyInfo></Signature>"),
              2);
    expectBothVerify(xml);
}

// Two requests of three documents each, with a different algorithm each time. Verbose logging is
// turned on so that each opening of the private key leaves a line in the log.
TEST_F(SignRequestTest, TheKeyIsOpenedOnceWhileTheSameCertificateStaysSelected) {
    auto host = startHost();
    for (int request = 0; request < 2; ++request) {
        jsonxx::Object signing = signRequest(
            {document(kSmallDocument), document(kRichDocument), document(kSmallDocument)},
            request == 0 ? "RSA_SHA256" : "RSA_SHA1");
        signing << "verbose"
                << "ON";
        const auto documents = signedDocuments(send(*host, signing));
        ASSERT_EQ(documents.size(), 3u);
        for (const std::string& xml : documents) expectBothVerify(xml);
    }
    // Twelve signatures, one key.
    EXPECT_EQ(count(log(), "Private key token = "), 1) << log();
}

// In each row one signed element holds the other. The inner text lies inside both, so changing it
// must break both signatures.
TEST_F(SignRequestTest, ElementsInsideEachOtherGetSignaturesThatBothVerify) {
    const struct {
        const char* what;
        const char* xml;
        const char* innerText;  // covered by both signatures
    } rows[] = {
        {"RenderedData inside CounterpartData",
         "<Root><CounterpartData>c<RenderedData>r</RenderedData>d</CounterpartData></Root>", ">r<"},
        {"CounterpartData inside RenderedData",
         "<Root><RenderedData>r<x><CounterpartData>c</CounterpartData></x></RenderedData></Root>",
         ">c<"},
    };
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto documents = signedDocuments(send(*host, signRequest({document(row.xml)})));
        ASSERT_EQ(documents.size(), 1u);
        expectBothVerify(documents[0]);
        // The outer signature covers the inner element, its signature included.
        std::string changed = documents[0];
        const std::size_t at = changed.find(row.innerText);
        ASSERT_NE(at, std::string::npos);
        // Three characters, the length of every innerText, so exactly the marked text is replaced.
        changed.replace(at, 3, ">X<");
        EXPECT_FALSE(verify(changed, 1).verified);
        EXPECT_FALSE(verify(changed, 2).verified);
    }
}

// Four documents with a string id, a string id, no id and a numeric id, signed with RSA-SHA512.
// The answers must come back in the order they were sent.
TEST_F(SignRequestTest, SeveralDocumentsComeBackInOrderWithTheirIds) {
    jsonxx::Object numeric = document(kSmallDocument);
    // Numeric, not string: the answer for this document must carry no string id, like the one sent
    // without an id.
    numeric << "id" << 7;  // not a string: counts as absent
    auto host = startHost();
    const jsonxx::Object response =
        send(*host, signRequest({document(kRichDocument, "a"), document(kSmallDocument, "b"),
                                 document(kSmallDocument), numeric},
                                "RSA_SHA512"));
    ASSERT_EQ(text(response, "result"), "ok") << response.json();
    const jsonxx::Array& data = response.get<jsonxx::Array>("signed_data");
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(text(data.get<jsonxx::Object>(0), "id"), "a");
    EXPECT_EQ(text(data.get<jsonxx::Object>(1), "id"), "b");
    EXPECT_FALSE(data.get<jsonxx::Object>(2).has<jsonxx::String>("id"));
    EXPECT_FALSE(data.get<jsonxx::Object>(3).has<jsonxx::String>("id"));
    const auto documents = signedDocuments(response);
    // A non-ASCII UTF-8 fragment of the rich document must come back byte for byte after signing.
    EXPECT_NE(documents[0].find("ngstr\xc3\xb6m"), std::string::npos);
    for (const std::string& xml : documents) expectBothVerify(xml);
}

// Nesting at the bound inside CounterpartData: signed, and xmlsec1 verifies both.
TEST_F(SignRequestTest, ADocumentNestedToTheBoundIsSignedAndVerified) {
    // Root and CounterpartData are the first two levels.
    const int depth = 2000 - 2;
    // Root and CounterpartData add two levels to the 1998 <n> levels, so the deepest element sits
    // at exactly 2000 levels. The deny test below uses 2001.
    std::string xml = "<Root><CounterpartData>";
    for (int i = 0; i < depth; ++i) xml += "<n>";
    xml += "deepest";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    xml += "</CounterpartData><RenderedData>r</RenderedData></Root>";

    auto host = startHost();
    // The second argument is the wait in milliseconds; 20000 matches the 20 s named in the failure
    // message.
    const auto answer = host->request(signRequest({document(xml)}).json(), 20000);
    jsonxx::Object response;
    ASSERT_TRUE(answer && response.parse(*answer)) << "no answer within 20 s";
    ASSERT_EQ(text(response, "result"), "ok") << response.json().substr(0, 500);
    const auto documents = signedDocuments(response);
    ASSERT_EQ(documents.size(), 1u);
    // The deepest text and its closing tags survive signing.
    EXPECT_NE(documents[0].find(">deepest</n></n>"), std::string::npos);
    expectBothVerify(documents[0]);
}

// One rich document is signed; then single substrings are changed and each signature is checked on
// its own.
TEST_F(SignRequestTest, ATamperedByteBreaksOnlyTheSignatureThatCoversIt) {
    auto host = startHost();
    const auto documents = signedDocuments(send(*host, signRequest({document(kRichDocument)})));
    ASSERT_EQ(documents.size(), 1u);
    const std::string& original = documents[0];
    const struct {
        const char* from;
        const char* to;
        bool first, second;  // does signature 1 / 2 still verify?
    } rows[] = {
        {">100.00<", ">100.01<", false, true},                   // inside CounterpartData
        {"<p class=\"x\">", "<p class=\"y\">", true, false},     // inside RenderedData
        {"<Between>outside<", "<Between>outsidf<", true, true},  // outside both
        {"<doc:Header id=\"h1\">", "<doc:Header id=\"h2\">", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        std::string changed = original;
        const std::size_t at = changed.find(row.from);
        ASSERT_NE(at, std::string::npos);
        // Replaces exactly the length of the old text, so the rest of the document stays byte for
        // byte.
        changed.replace(at, std::string(row.from).size(), row.to);
        EXPECT_EQ(verify(changed, 1).verified, row.first);
        EXPECT_EQ(verify(changed, 2).verified, row.second);
    }
}

// Each row sends one good document followed by one bad one. The whole request must fail with the
// given code and message, and the host must still sign afterwards.
TEST_F(SignRequestTest, BadDocumentsAreAnsweredAndTheHostKeepsServing) {
    // The process id makes the marker text unique, so finding it in an answer or the log can only
    // come from the file written here.
    const std::string secret = "TOP-SECRET-" + std::to_string(::getpid()) + "-CONTENT";
    const std::string secretPath = files.file("secret.txt");
    writeFile(secretPath, secret);
    writeFile(files.file("secret.dtd"), "<!ENTITY leak \"" + secret + "\">");
    const std::string fileUri = "file://" + secretPath;
    const std::string dtdUri = "file://" + files.file("secret.dtd");

    const std::string bomb = testdocuments::entityBomb();

    // Few expansions of one large entity: a quadratic blow-up to about 900 MB.
    std::string quadratic = "<!DOCTYPE Root [<!ENTITY big \"" + std::string(100000, 'x') +
                            "\">]><Root><CounterpartData>";
    // 9000 references to a 100000-character entity would expand to 9000 × 100000 = 900,000,000
    // characters, the 900 MB named above.
    for (int i = 0; i < 9000; ++i) quadratic += "&big;";
    quadratic += "</CounterpartData><RenderedData/></Root>";

    const struct {
        const char* what;
        std::string data;  // base64 text of the document
        // 104 for a document that parses but lacks the required elements, 103 for one that does
        // not parse or is refused while parsing.
        int code;
        std::string message;  // exact, or a prefix when it ends in "*"
    } rows[] = {
        {"no RenderedData", Base64::encode("<Root><CounterpartData>c</CounterpartData></Root>"),
         104, "Request XML data is invalid. Element <RenderedData> not found"},
        {"no CounterpartData", Base64::encode("<Root><RenderedData>r</RenderedData></Root>"), 104,
         "Request XML data is invalid. Element <CounterpartData> not found"},
        {"two CounterpartData",
         Base64::encode("<Root><CounterpartData/><CounterpartData/><RenderedData/></Root>"), 104,
         "Request XML data is invalid. Multiple <CounterpartData> elements found"},
        {"prefixed CounterpartData",
         Base64::encode("<Root xmlns:p=\"urn:p\"><p:CounterpartData>c</p:CounterpartData>"
                        "<RenderedData>r</RenderedData></Root>"),
         104, "Request XML data is invalid. Element <CounterpartData> not found"},
        {"CounterpartData in a default namespace",
         Base64::encode("<Root xmlns=\"urn:r\"><CounterpartData>c</CounterpartData>"
                        "<RenderedData>r</RenderedData></Root>"),
         104, "Request XML data is invalid. Element <CounterpartData> is in a namespace"},
        {"undeclared prefix",
         Base64::encode("<Root><p:x/><CounterpartData/><RenderedData/></Root>"), 103,
         "Failed to parse request XML data. *"},
        {"malformed", Base64::encode("<Root><CounterpartData></Root>"), 103,
         "Failed to parse request XML data. *"},
        {"not XML", Base64::encode("just some text"), 103, "Failed to parse request XML data. *"},
        {"not base64", "@@@ this is not base64 @@@", 103, "Failed to parse request XML data. *"},
        {"empty", "", 103, "Failed to parse request XML data. *"},
        {"external entity",
         Base64::encode("<!DOCTYPE Root [<!ENTITY xxe SYSTEM \"" + fileUri +
                        "\">]><Root><CounterpartData>&xxe;</CounterpartData>"
                        "<RenderedData>r</RenderedData></Root>"),
         103, kDoctypeRefused},
        {"external parameter entity",
         Base64::encode("<!DOCTYPE Root [<!ENTITY % p SYSTEM \"" + dtdUri +
                        "\"> %p;]><Root><CounterpartData>&leak;</CounterpartData>"
                        "<RenderedData>r</RenderedData></Root>"),
         103, kDoctypeRefused},
        {"external DTD",
         Base64::encode("<!DOCTYPE Root SYSTEM \"" + dtdUri +
                        "\"><Root><CounterpartData>&leak;</CounterpartData>"
                        "<RenderedData>r</RenderedData></Root>"),
         103, kDoctypeRefused},
        {"entity expansion bomb", Base64::encode(bomb), 103, kDoctypeRefused},
        {"quadratic entity blow-up", Base64::encode(quadratic), 103, kDoctypeRefused},
        {"nested too deep anywhere in the document",
         Base64::encode("<Root><CounterpartData/><RenderedData/>" + nested(2001) + "</Root>"), 103,
         "Failed to parse request XML data. The document nests elements deeper than 2000 "
         "levels"},
    };

    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        jsonxx::Object bad;
        bad << "data" << row.data;
        // The bad document is second, so a good first document must not be returned on its own.
        const jsonxx::Object response = send(*host, signRequest({document(kSmallDocument), bad}));
        EXPECT_EQ(text(response, "result"), "error") << response.json();
        EXPECT_EQ(errorCode(response), row.code) << response.json();
        const std::string message = text(response, "error_message");
        // A trailing '*' marks a prefix: for "Failed to parse request XML data. *" the '*' is
        // dropped and the message must start with the rest.
        if (row.message.back() == '*') {
            EXPECT_EQ(message.rfind(row.message.substr(0, row.message.size() - 1), 0), 0u)
                << message;
        } else {
            EXPECT_EQ(message, row.message);
        }
        // The certificate was selected; no document comes back, not even the good first one.
        EXPECT_NE(text(response, "cert_serial"), "<cert_serial missing>");
        EXPECT_FALSE(response.has<jsonxx::Array>("signed_data")) << response.json();
        // The secret file's content must appear neither in any answer nor in the log at the end.
        EXPECT_EQ(response.json().find(secret), std::string::npos);
    }
    // Still serving, and still signing.
    const jsonxx::Object good = send(*host, signRequest({document(kSmallDocument)}));
    EXPECT_EQ(text(good, "result"), "ok") << good.json();
    // Closing input must end the host with status 0, even after all these errors.
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    EXPECT_EQ(log().find(secret), std::string::npos);
}

TEST_F(SignRequestTest, LocalFileContentNeverAppearsEvenInTheVerboseLog) {
    const std::string secret = "PRIVATE-" + std::to_string(::getpid()) + "-DATA";
    const std::string secretPath = files.file("private.txt");
    writeFile(secretPath, secret);
    jsonxx::Object request = signRequest(
        {document("<!DOCTYPE Root [<!ENTITY xxe SYSTEM \"" + secretPath +
                  "\">]><Root><CounterpartData>&xxe;</CounterpartData><RenderedData/></Root>")});
    request << "verbose"
            << "ON";
    auto host = startHost();
    const auto answer = host->request(request.json());
    ASSERT_TRUE(answer);
    // Matches the answer's raw text, including the space after the colon.
    EXPECT_NE(answer->find("\"error_code\": 103"), std::string::npos) << *answer;
    EXPECT_EQ(answer->find(secret), std::string::npos);
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    // The verbose line shows the request was logged in detail, which gives the check below its
    // meaning.
    EXPECT_NE(log().find("XML data to be signed"), std::string::npos) << "verbose log expected";
    EXPECT_EQ(log().find(secret), std::string::npos);
}

// Names differ from the accepted ones only by case, by an unsupported hash or by a hyphen. Each
// must be refused with code 108, and the whole answer must equal the expected error.
TEST_F(SignRequestTest, UnknownAlgorithmIsRefusedBeforeAnyCertificateWork) {
    auto host = startHost();
    for (const char* algorithm : {"rsa_sha256", "RSA_SHA384", "RSA-SHA256"}) {
        SCOPED_TRACE(algorithm);
        const auto answer =
            host->request(signRequest({document(kSmallDocument)}, algorithm).json());
        EXPECT_EQ(answer, hostexpectations::errorResponse(
                              108, std::string("Unrecognised signature algorithm: ") + algorithm));
    }
    // An algorithm of another kind counts as absent: RSA_SHA256.
    jsonxx::Object request = signRequest({document(kSmallDocument)});
    // A number in place of the text counts as absent, so the host signs with the RSA-SHA256
    // default, seen twice, once per signature.
    request << "signature_algorithm" << 1;
    const auto documents = signedDocuments(send(*host, request));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(count(documents[0], "xmldsig-more#rsa-sha256"), 2);
}

// Uses its own store holding only the expired certificate, and so builds its host directly instead
// of through startHost.
TEST_F(SignRequestTest, ExpiredCertificateIsRefusedWithItsDetails) {
    TempDir otherData("tarn-sign-expired");
    NssFixture expiredStore(otherData.path());
    CertificateSpec spec = signerCertificate("expired");
    // Valid from three days ago until one day ago, with 86400 seconds in a day.
    spec.notBefore = NssFixture::now() - 3 * 86400;
    spec.notAfter = NssFixture::now() - 86400;
    expiredStore.add(spec);

    HostProcess::Options options;
    options.environment = hostEnvironment(home.path());
    options.environment["TARN_NSS_DB"] = expiredStore.path();
    HostProcess host(options);
    const jsonxx::Object response = send(host, signRequest({document(kSmallDocument)}));
    EXPECT_EQ(errorCode(response), 107) << response.json();
    EXPECT_EQ(text(response, "error_message"), "Certificate expired");
    EXPECT_NE(text(response, "cert_expiry"), "<cert_expiry missing>");
    EXPECT_NE(text(response, "cert_issuer"), "<cert_issuer missing>");
    EXPECT_NE(text(response, "cert_serial"), "<cert_serial missing>");
    EXPECT_FALSE(response.has<jsonxx::Array>("signed_data"));
    // A version request is still answered after the refusal.
    EXPECT_EQ(text(send(host, jsonxx::Object() << "type"
                                               << "version"),
                   "result"),
              "ok");
}

// Faults of the request's form are found in a fixed order, before anything is selected or
// signed; the host answers and ends.
TEST_F(SignRequestTest, WhatOneRequestMayProduceIsBoundedBeforeAnyWork) {
    auto host = startHost();
    // More documents than one request may hold: refused before the certificate is selected.
    std::vector<jsonxx::Object> many(AnswerBound::maximumDocuments + 1, document(kSmallDocument));
    jsonxx::Object response = send(*host, signRequest(many));
    EXPECT_EQ(errorCode(response), 104) << response.json();
    EXPECT_EQ(text(response, "error_message"),
              "Request XML data is invalid. The request holds 1001 documents; at most 1000 are "
              "signed in one request");
    // No certificate serial: the document count is checked before any certificate is selected.
    EXPECT_FALSE(response.has<jsonxx::String>("cert_serial"));

    // The estimate of an answer is never below the answer.
    std::vector<jsonxx::Object> some = {document(kRichDocument, "first"), document(kSmallDocument),
                                        document(kRichDocument)};
    // The three documents with one id are estimated from the same array and the selected
    // certificate's base64 length. The estimate must be at least the real answer size and at most
    // three times it.
    const std::string answer = *host->request(signRequest(some).json());
    jsonxx::Array data;
    for (const jsonxx::Object& d : some) data << d;
    const std::string certificateText =
        Base64::encode(std::string(signer.der.begin(), signer.der.end()));
    const std::size_t estimate = AnswerBound::estimateAnswerBytes(data, certificateText.size());
    EXPECT_GE(estimate, answer.size());
    EXPECT_LE(estimate, 3 * answer.size());
}

TEST_F(SignRequestTest, AnAnswerTooLargeIsRefusedBeforeAnyDocumentIsSigned) {
    // A certificate that carries 60 kB of its own: each signature repeats it.
    CertificateSpec large = signerCertificate("large");
    // Four header bytes followed by 60000 bytes of 0x5a, added as a raw extension so the
    // certificate grows by about 60 kB.
    Bytes filler = {0x04, 0x82, 0xea, 0x60};
    filler.resize(filler.size() + 60000, 0x5a);
    large.rawExtensions = {{"1.2.3.4.5.6", filler}};
    large.notAfter = NssFixture::now() + 730 * 86400;  // chosen over the other one
    store.add(large);
    auto host = startHost();
    // Each of the 300 documents would carry the large certificate in both of its signatures, so
    // the answer grows with the document count and the certificate size together.
    const std::vector<jsonxx::Object> documents(300, document(kSmallDocument));
    const jsonxx::Object response = send(*host, signRequest(documents));
    EXPECT_EQ(errorCode(response), 104) << response.json().substr(0, 2000);
    EXPECT_EQ(text(response, "error_message")
                  .rfind("Request XML data is invalid. The signed documents would take about ", 0),
              0u)
        << text(response, "error_message");
    EXPECT_NE(text(response, "error_message").find("; at most 64 MiB are answered in one request"),
              std::string::npos);
    EXPECT_FALSE(response.has<jsonxx::Array>("signed_data"));
    // No signing step was logged, so the size was refused before any document was signed.
    EXPECT_EQ(count(log(), "Generating and loading signature"), 0);
}

// The request is written by hand so that the "aki" list can hold elements that are not text. Each
// one is answered with code 101, and the host then still signs.
TEST_F(SignRequestTest, AkiThatIsNotATextIsAnsweredAndTheHostKeepsServing) {
    auto host = startHost();
    for (const char* akis : {R"(["x",1])", R"([null])", R"([["ab"]])"}) {
        SCOPED_TRACE(akis);
        const std::string request =
            std::string(R"({"type":"sign","user_details":{"name":"n","email":"e","abn":"a",)") +
            R"("aki":)" + akis + R"(},"xml_data":[{"data":")" + Base64::encode(kSmallDocument) +
            "\"}]}";
        jsonxx::Object response;
        const auto answer = host->request(request);
        ASSERT_TRUE(answer && response.parse(*answer)) << (answer ? *answer : "no answer");
        EXPECT_EQ(errorCode(response), 101) << *answer;
        EXPECT_EQ(text(response, "error_message"),
                  "AKI list is missing from the signing request message");
        EXPECT_FALSE(response.has<jsonxx::Array>("signed_data"));
    }
    const jsonxx::Object good = send(*host, signRequest({document(kSmallDocument)}));
    EXPECT_EQ(text(good, "result"), "ok") << good.json();
}

// Each row starts a new host, because a fault in the request's form ends the host with status 1.
TEST_F(SignRequestTest, ValidationReportsTheFirstFaultInOrder) {
    const std::string details = userDetails().json();
    const std::string good = "[{\"data\":\"" + Base64::encode(kSmallDocument) + "\"}]";
    const struct {
        std::string request;
        const char* message;
    } rows[] = {
        {R"({"type":"sign"})", "User details are missing from the signing request message"},
        {R"({"type":"sign","user_details":"x","xml_data":[]})",
         "User details are missing from the signing request message"},
        {R"({"type":"sign","user_details":{"email":"e","abn":"a","aki":[]}})",
         "Name is missing from the signing request message"},
        {R"({"type":"sign","user_details":{"name":5,"email":"e","abn":"a","aki":[]}})",
         "Name is missing from the signing request message"},
        {R"({"type":"sign","user_details":{"name":"n","abn":"a","aki":[]}})",
         "Email is missing from the signing request message"},
        {R"({"type":"sign","user_details":{"name":"n","email":"e","aki":[]}})",
         "ABN is missing from the signing request message"},
        {R"({"type":"sign","user_details":{"name":"n","email":"e","abn":"a"}})",
         "AKI list is missing from the signing request message"},
        {R"({"type":"sign","user_details":{"name":"n","email":"e","abn":"a","aki":"x"}})",
         "AKI list is missing from the signing request message"},
        // The AKI list's elements are not part of the form: next comes "xml_data".
        {R"({"type":"sign","user_details":{"name":"n","email":"e","abn":"a","aki":["x",1]}})",
         "XML data array is missing from the signing request message"},
        {R"({"type":"sign","signature_algorithm":"bad","user_details":)" + details + "}",
         "XML data array is missing from the signing request message"},
        {R"({"type":"sign","user_details":)" + details + R"(,"xml_data":{}})",
         "XML data array is missing from the signing request message"},
        {R"({"type":"sign","signature_algorithm":"bad","user_details":)" + details +
             R"(,"xml_data":[]})",
         "XML data array from the signing request message is empty"},
        {R"({"type":"sign","user_details":)" + details + R"(,"xml_data":[{"data":"QQ=="},5]})",
         "XML data object is missing from the signing request message"},
        {R"({"type":"sign","user_details":)" + details + R"(,"xml_data":[{"id":"x"},5]})",
         "XML data field is missing from the signing request message"},
        {R"({"type":"sign","user_details":)" + details + R"(,"xml_data":[{"data":5}]})",
         "XML data field is missing from the signing request message"},
        {R"({"type":"SIGN","user_details":)" + details + R"(,"xml_data":)" + good +
             R"(,"extra":[{"data":1}]} )",
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        auto host = startHost();
        const auto answer = host->request(row.request);
        if (row.message == nullptr) {
            ASSERT_TRUE(answer);
            EXPECT_NE(answer->find("\"result\": \"ok\""), std::string::npos) << *answer;
            continue;
        }
        EXPECT_EQ(answer, hostexpectations::errorResponse(101, row.message));
        // After a form fault the host exits with status 1 instead of waiting for more requests.
        EXPECT_EQ(host->waitExit(), 1);
    }
}

}  // namespace

namespace {

// At a normal end the host lets go of the selection and unloads the XML libraries last.
TEST_F(SignRequestTest, NormalEndUnloadsTheXmlLibrariesBeforeTheLastLine) {
    // Verbose logging makes the DEBUG unloading line appear. rfind takes the last "Executable
    // removed" line, which must come after the unloading.
    auto host = startHost();
    jsonxx::Object request = signRequest({document(kSmallDocument)});
    request << "verbose"
            << "ON";
    ASSERT_EQ(text(send(*host, request), "result"), "ok");
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    const std::string all = log();
    const auto unloading = all.find("DEBUG XMLSigner - Unloading XML libraries");
    ASSERT_NE(unloading, std::string::npos);
    EXPECT_LT(unloading, all.rfind("INFO  TARNSigning - Executable removed"));
}

}  // namespace
