// The same canonical form on Windows: every document of tests/fixtures/digests, signed by the
// Windows host with each algorithm, gives the DigestValues of its signed copy in signed/ (made
// on Linux by the build that evaluated the XPath filter with a full XPath engine), and xmlsec1
// verifies both signatures.
#include <algorithm>
#include <filesystem>

#include "base64.h"
#include "winehosttest.h"
#include "xmlsecverify.h"

namespace {

const char kName[] = "Dana Digest";
const char kEmail[] = "dana.digest@example.com";

const std::string kFixtures = std::string(TARN_SOURCE_DIR) + "/tests/fixtures/digests";

// The text of every DigestValue element, in document order.
std::vector<std::string> digestValues(const std::string& xml) {
    static const std::string open = "<DigestValue>";
    static const std::string close = "</DigestValue>";
    std::vector<std::string> values;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const std::size_t end = xml.find(close, at);
        if (end == std::string::npos) break;
        values.push_back(xml.substr(at, end - at));
    }
    return values;
}

// NAME of every NAME.xml in the fixture folder, sorted.
std::vector<std::string> fixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DigestsTest : public WineHostTest {};

TEST_F(DigestsTest, EveryDocumentGivesTheDigestsOfItsSignedCopies) {
    CertificateSpec spec;
    spec.label = "digests";
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    store().add(spec);
    const jsonxx::Object details = userDetails(kName, kEmail, *spec.abn, {hexText(defaultAki())});

    const std::vector<std::string> names = fixtureNames();
    ASSERT_GE(names.size(), 9u) << "fixture documents missing from " << kFixtures;
    auto host = startHost();
    for (const std::string& name : names) {
        const std::string document = readFile(kFixtures + "/" + name + ".xml");
        ASSERT_FALSE(document.empty()) << name;
        for (const char* algorithm : {"RSA_SHA1", "RSA_SHA256", "RSA_SHA512"}) {
            const std::string copy = name + "." + algorithm + ".xml";
            SCOPED_TRACE(copy);
            const std::vector<std::string> expected =
                digestValues(readFile(kFixtures + "/signed/" + copy));
            ASSERT_EQ(expected.size(), 2u) << "signed copy missing or incomplete";

            const std::vector<std::string> signedXml =
                signedDocuments(send(*host, signRequest(details, {document}, algorithm)));
            ASSERT_EQ(signedXml.size(), 1u);
            EXPECT_EQ(digestValues(signedXml[0]), expected);
            const std::string path = files.file(copy);
            writeFile(path, signedXml[0]);
            for (int index : {1, 2}) {
                const auto outcome =
                    xmlsecverify::verifySignature(path, store().caPemPath(), index);
                EXPECT_TRUE(outcome.verified) << "signature " << index << "\n" << outcome.output;
            }
        }
    }
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

}  // namespace
