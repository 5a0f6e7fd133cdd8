// A parent that stops reading before the answer comes: the host's write fails. It logs the
// failure, sends nothing more over the broken channel and ends with status 1, on both
// transports and for every kind of answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fifoclient.h"
#include "hostprocess.h"
#include "tempdir.h"

namespace {

// Sends one request per case to a host whose output channel the test has already closed, once for
// each transport. It checks that the host exits with status 1, logs the failed length write for
// that transport, and ends its log with the removal line. The three requests produce an ordinary
// answer, a malformed-request error and a failed-sign error, so every kind of answer meets the
// broken channel.
struct BrokenOutputCase {
    const char* what;
    const char* request;
};

const BrokenOutputCase cases[] = {
    {"an ordinary answer", R"({"type":"version"})"},
    {"the answer to a malformed request", R"({"type":"nonsense"})"},
    {"the answer to a failed request", R"({"type":"sign","signature_algorithm":"x",)"
                                       R"("user_details":{"name":"","email":"","abn":"",)"
                                       R"("aki":[]},"xml_data":[{"data":""}]})"},
};

// The parameter picks the transport: true starts the host with "/np" and talks over FIFOs under
// runtime, false uses its standard streams.
class HostBrokenOutput : public ::testing::TestWithParam<bool> {
protected:
    bool namedPipes() const { return GetParam(); }

    HostProcess::Options options() const {
        HostProcess::Options o;
        if (namedPipes()) o.arguments = {"/np"};
        o.environment = hostEnvironment(home.path());
        o.environment["XDG_RUNTIME_DIR"] = runtime.path();
        return o;
    }

    std::string log() const { return readFile(home.file("tarn-signing.log")); }

    TempDir runtime{"tarn-run"};
    TempDir home{"tarn-home"};
};

TEST_P(HostBrokenOutput, FailedWriteEndsTheHostWithStatusOneAndNoFurtherAnswer) {
    const std::string output = namedPipes() ? "output pipe" : "standard output";
    for (const BrokenOutputCase& row : cases) {
        SCOPED_TRACE(row.what);
        // The log is emptied before each case so the searches below see only this host's lines.
        writeFile(home.file("tarn-signing.log"), "");
        HostProcess host(options());
        std::unique_ptr<FifoClient> client;
        if (namedPipes()) {
            client = std::make_unique<FifoClient>(runtime.file("tarn-signing"));
            ASSERT_TRUE(client->connected());
            // The request still gets through after this, so what is closed is the end that reads
            // the host's answer, leaving its first write with no reader.
            client->closeOutput();
            ASSERT_TRUE(client->sendFrame(row.request));
        } else {
            host.closeOutput();
            ASSERT_TRUE(host.sendFrame(row.request));
        }
        EXPECT_EQ(host.waitExit(), 1);
        const std::string text = log();
        EXPECT_NE(text.find("Error occurred writing response message length to " + output),
                  std::string::npos)
            << text;
        // "Executable removed\n" is 19 bytes long, so this holds only when that line is the last
        // one in the log.
        EXPECT_EQ(text.rfind("Executable removed\n"), text.size() - 19) << text;
        // One failed write, never a second one over the broken channel.
        EXPECT_EQ(text.find("Sending response message"), text.rfind("Sending response message"))
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, HostBrokenOutput, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "NamedPipes" : "StandardStreams";
                         });

}  // namespace
