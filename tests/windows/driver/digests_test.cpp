// The same canonical form on Windows: every document of tests/fixtures/digests, signed by the
// Windows host with each algorithm, gives the DigestValues of its signed copy in signed/ (made
// on Linux by the build that evaluated the XPath filter with a full XPath engine), and xmlsec1
// verifies both signatures.
#include "digestfixtures.h"
#include "winehosttest.h"
#include "xmlsecverify.h"

namespace {

const char kName[] = "Dana Digest";
const char kEmail[] = "dana.digest@example.com";

using digestfixtures::digestValues;
const std::string kFixtures = digestfixtures::folder();

class DigestsTest : public WineHostTest {};

TEST_F(DigestsTest, EveryDocumentGivesTheDigestsOfItsSignedCopies) {
    CertificateSpec spec;
    spec.label = "digests";
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    store().add(spec);
    const jsonxx::Object details = userDetails(kName, kEmail, *spec.abn, {hexText(defaultAki())});

    const std::vector<std::string> names = digestfixtures::names();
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
                signedDocuments(send(*host, signrequests::sign(details, {document}, algorithm)));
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
