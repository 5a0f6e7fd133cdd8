// Digests that must never change: every document of tests/fixtures/digests, signed through the
// real host with each algorithm, gives the DigestValues of its copy in signed/ (made by the
// build that evaluated the XPath filter with a full XPath engine), and xmlsec1, trusting only
// the test CA, verifies both new signatures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base64.h"
#include "digestfixtures.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "responsefields.h"
#include "signerdetails.h"
#include "signrequests.h"
#include "tempdir.h"
#include "xmlsecverify.h"

namespace {

// Signs every fixture document through one host process, once per algorithm. It compares the two
// DigestValues of each result with those of the stored signed copy, then has xmlsec1 verify both
// signatures against the test CA. The fixture builds an NSS store with one certificate for kName
// and kEmail, and every sign request carries that certificate's ABN. All requests share one
// standard-stream connection, and closing it must end the host with status 0.
const char kName[] = "Dana Digest";
const char kEmail[] = "dana.digest@example.com";

using digestfixtures::digestValues;
const std::string kFixtures = digestfixtures::folder();

class DigestFixturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CertificateSpec spec;
        spec.label = "digests";
        spec.commonName = kName;
        spec.emailAltNames = {kEmail};
        // spec.abn is dereferenced unchecked, so the spec must hold an ABN once it is built; the
        // same value goes into every sign request.
        abn = *spec.abn;
        store.add(spec);
    }

    std::string signRequest(const std::string& xml, const std::string& algorithm) {
        return signrequests::sign(signerDetails(kName, kEmail, abn), {xml}, algorithm).json();
    }

    // The signed document of a one-document answer; "" (and a failure) otherwise.
    std::string signedDocument(const std::optional<std::string>& answer) {
        jsonxx::Object response;
        // A missing answer, unparsable JSON or no signed_data array each record a non-fatal
        // failure and give an empty document, so the remaining fixtures and algorithms still run.
        if (!answer || !response.parse(*answer) || !response.has<jsonxx::Array>("signed_data")) {
            ADD_FAILURE() << (answer ? *answer : "no answer");
            return "";
        }
        const jsonxx::Array& data = response.get<jsonxx::Array>("signed_data");
        if (data.size() != 1) {
            ADD_FAILURE() << *answer;
            return "";
        }
        return Base64::decode(responsefields::text(data.get<jsonxx::Object>(0), "data"));
    }

    // Members are built in declaration order, so data already exists when store opens its NSS
    // database in it.
    TempDir home{"tarn-digest-home"};
    TempDir data{"tarn-digest-db"};
    TempDir files{"tarn-digest-files"};
    NssFixture store{data.path()};
    std::string abn;
};

TEST_F(DigestFixturesTest, EveryDocumentGivesTheDigestsOfItsSignedCopies) {
    const char* const algorithms[] = {"RSA_SHA1", "RSA_SHA256", "RSA_SHA512"};
    const std::vector<std::string> names = digestfixtures::names();
    // Fewer than nine documents means the fixture folder was not found or is incomplete.
    ASSERT_GE(names.size(), 9u) << "fixture documents missing from " << kFixtures;

    HostProcess::Options options;
    options.environment = hostEnvironment(home.path());
    options.environment["TARN_NSS_DB"] = store.path();
    HostProcess host(options);

    for (const std::string& name : names) {
        const std::string document = readFile(kFixtures + "/" + name + ".xml");
        ASSERT_FALSE(document.empty()) << name;
        for (const char* algorithm : algorithms) {
            const std::string copy = name + "." + algorithm + ".xml";
            SCOPED_TRACE(copy);
            const std::vector<std::string> expected =
                digestValues(readFile(kFixtures + "/signed/" + copy));
            // Each signed copy must yield exactly two DigestValues; a missing copy yields fewer
            // and stops the test here.
            ASSERT_EQ(expected.size(), 2u) << "signed copy missing or incomplete";

            const std::string xml = signedDocument(host.request(signRequest(document, algorithm)));
            EXPECT_EQ(digestValues(xml), expected);

            // The result is written to disk under its copy's name so xmlsec1 can read it; index
            // selects the first or second signature.
            const std::string path = files.file(copy);
            writeFile(path, xml);
            for (int index : {1, 2}) {
                const auto outcome = xmlsecverify::verifySignature(path, store.caPemPath(), index);
                EXPECT_TRUE(outcome.verified) << "signature " << index << "\n" << outcome.output;
            }
        }
    }
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

}  // namespace
