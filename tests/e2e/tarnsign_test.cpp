// The command-line client driving the real host, on both transports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "hostexpectations.h"
#include "hostprocess.h"
#include "nssfixture.h"
#include "programrun.h"
#include "tempdir.h"
#include "xmlsecverify.h"

namespace {

const char kName[] = "Casey Client";
const char kEmail[] = "casey.client@example.com";
const char kAbn[] = "53004085616";

// Each test gets fresh temporary folders and an NSS database holding one client certificate whose
// name, email and ABN are the ones signArguments passes, so every sign request in this file
// selects that certificate.
class TarnSignTest : public ::testing::Test {
protected:
    void SetUp() override {
        CertificateSpec spec;
        spec.label = "client";
        spec.commonName = kName;
        spec.emailAltNames = {kEmail};
        spec.abn = kAbn;
        store.add(spec);
        // The runtime folder becomes owner-only before any run, and environment() passes it on as
        // XDG_RUNTIME_DIR.
        chmod(runtime.path().c_str(), 0700);
    }

    // Built again on each call: the host environment rooted in the test's home, plus the
    // certificate database and the runtime folder.
    std::map<std::string, std::string> environment() {
        auto env = hostEnvironment(home.path());
        env["TARN_NSS_DB"] = store.path();
        env["XDG_RUNTIME_DIR"] = runtime.path();
        return env;
    }

    ProgramRun tarnSign(const std::vector<std::string>& arguments, const std::string& input = "") {
        return runProgram(TARN_SIGN_PATH, arguments, environment(), input);
    }

    // The selector flags come first and the caller's files and options are appended after them, so
    // one call gives a complete sign command line.
    std::vector<std::string> signArguments(std::vector<std::string> rest) {
        std::vector<std::string> arguments = {"sign",    "--name", kName,
                                              "--email", kEmail,   "--abn",
                                              kAbn,      "--aki",  hexText(defaultAki())};
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        return arguments;
    }

    TempDir home{"tarn-cli-home"};
    TempDir runtime{"tarn-cli-run"};
    TempDir data{"tarn-cli-db"};
    TempDir files{"tarn-cli-files"};
    // Declared after data because it is built from data.path(), and members are constructed in
    // declaration order.
    NssFixture store{data.path()};
};

TEST_F(TarnSignTest, VersionPrintsTheHostsAnswerOnEitherTransport) {
    // The same request on each transport must give exactly the host's own version answer.
    for (const char* transport : {"--stdio", "--named-pipes"}) {
        const ProgramRun run = tarnSign({"version", transport});
        EXPECT_EQ(run.status, 0) << transport << "\n" << run.err;
        EXPECT_EQ(run.out, hostexpectations::versionResponse()) << transport;
    }
}

// Two identical inputs are signed into a separate folder, and each output must name the RSA-SHA512
// algorithm and have two signatures, at index 1 and 2, that xmlsec1 verifies against the fixture's
// CA.
TEST_F(TarnSignTest, SignWritesVerifiableDocuments) {
    const std::string document =
        "<Doc><CounterpartData>c \xc3\xa9</CounterpartData><RenderedData>r</RenderedData></Doc>";
    writeFile(files.file("one.xml"), document);
    writeFile(files.file("two.xml"), document);
    const std::string out = files.file("out");
    mkdir(out.c_str(), 0700);
    const ProgramRun run = tarnSign(signArguments(
        {files.file("one.xml"), files.file("two.xml"), "-o", out, "--algorithm", "RSA_SHA512"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("signed " + files.file("one.xml") + " -> " + out + "/one.xml\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("certificate: serial "), std::string::npos);
    for (const char* name : {"one.xml", "two.xml"}) {
        const std::string signedPath = out + "/" + name;
        EXPECT_NE(readFile(signedPath).find("xmldsig-more#rsa-sha512"), std::string::npos);
        for (int index : {1, 2}) {
            const auto outcome =
                xmlsecverify::verifySignature(signedPath, store.caPemPath(), index);
            EXPECT_TRUE(outcome.verified) << name << " signature " << index << "\n"
                                          << outcome.output;
        }
    }
}

// Each row pairs a command line with the one exact stderr line it must produce, and every such
// failure exits with status 1. The first row names a certificate that is not in the database, the
// second a lower-case algorithm that is not recognised, and the third a document without
// RenderedData; in the last row the --host path does not exist.
TEST_F(TarnSignTest, FailuresAreOneLineWithTheCode) {
    writeFile(files.file("doc.xml"), "<Doc><CounterpartData/><RenderedData/></Doc>");
    writeFile(files.file("bad.xml"), "<Doc><CounterpartData/></Doc>");
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } rows[] = {
        {{"sign", "--name", "Nobody", "--email", kEmail, "--abn", kAbn, "--aki", "00",
          files.file("doc.xml")},
         "tarn-sign: error 102: Certificate not found\n"},
        {signArguments({files.file("doc.xml"), "--algorithm", "rsa_sha1"}),
         "tarn-sign: error 108: Unrecognised signature algorithm: rsa_sha1\n"},
        {signArguments({files.file("bad.xml")}),
         "tarn-sign: error 104: Request XML data is invalid. Element <RenderedData> not found\n"},
        {{"version", "--host", files.file("no-such-host")},
         "tarn-sign: error 100: Error launching native signing process\n"},
    };
    for (const auto& row : rows) {
        const ProgramRun run = tarnSign(row.arguments);
        EXPECT_EQ(run.status, 1) << row.line;
        EXPECT_EQ(run.err, row.line);
    }
}

// The raw command sends stdin to the host unchanged and prints the host's JSON answer. A refused
// request still prints that answer on stdout, adds the one-line error on stderr and exits 1. The
// second call names no transport, so it uses the default one.
TEST_F(TarnSignTest, RawSendsTheRequestAsItStands) {
    const ProgramRun ok = tarnSign({"raw", "--stdio"}, R"({"type":"VERSION"})");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, hostexpectations::versionResponse());

    const ProgramRun refused = tarnSign({"raw"}, R"({"type":"nope"})");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, hostexpectations::errorResponse(101, "Unknown request type"));
    EXPECT_EQ(refused.err, "tarn-sign: error 101: Unknown request type\n");
}

// The output folder is the input's own folder, so the signed copy would take the input's path: the
// client must stop with usage status 2 and leave the input byte for byte as it was.
TEST_F(TarnSignTest, SignedCopyNeverReplacesItsInput) {
    const std::string document = "<Doc><CounterpartData/><RenderedData/></Doc>";
    writeFile(files.file("doc.xml"), document);
    const ProgramRun run = tarnSign(signArguments({files.file("doc.xml"), "-o", files.path()}));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("would replace it"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(files.file("doc.xml")), document);
}

// A sign command that gives only --name is a usage mistake: status 2 and a usage text, not the
// host's status 1.
TEST_F(TarnSignTest, UsageMistakesExitWithStatusTwo) {
    const ProgramRun run = tarnSign({"sign", "--name", kName});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

}  // namespace
