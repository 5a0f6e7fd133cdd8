// Every wait of the Windows host ends: a parent that never connects, one that stalls in the
// middle of a frame, one that never reads the answer; and a log file that is not a file.
#include <chrono>
#include <filesystem>
#include <thread>

#include "framestream.h"
#include "responsetexts.h"
#include "winehosttest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The host's documented wait for a parent to connect to its named pipes.
constexpr int connectTimeoutMs = 10000;
const char kShortIdleTimeout[] = R"({"type":"version","idle_timeout":3000})";

long secondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

class WaitsTest : public WineHostTest {};

TEST_F(WaitsTest, AParentThatDoesNotConnectIsWaitedForAtMostTheConnectionTime) {
    const struct {
        const char* what;
        bool opensInput;
        const char* logged;
    } rows[] = {
        {"never connects", false, "Failed to detect connection from parent process to input pipe"},
        {"opens only the input pipe", true,
         "Failed to detect connection from parent process to output pipe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(winehost::logPath(prefix()));
        const auto started = Clock::now();
        auto host = winehost::startWithNamedPipes(prefix());
        std::unique_ptr<HostProcess> halfParent;
        if (row.opensInput) halfParent = winehost::holdInputPipe(prefix());
        EXPECT_EQ(host->waitExit(connectTimeoutMs + 10000), 1);
        EXPECT_GE(secondsSince(started), connectTimeoutMs / 1000 - 1);
        // ERROR_TIMEOUT.
        EXPECT_NE(log().find(std::string(row.logged) + ". System error code = 1460"),
                  std::string::npos)
            << log();
        halfParent.reset();
        // The pipes are free for the next host.
        auto next = winehost::startWithNamedPipes(prefix());
        auto parent = winehost::connectToNamedPipes(prefix());
        EXPECT_EQ(parent->request(R"({"type":"version"})"), winehost::versionResponse());
        parent->closeInput();
        EXPECT_EQ(next->waitExit(), 0);
    }
}

// A host with a short idle timeout and its parent, over standard streams or named pipes.
class WaitsOnBothTransports : public WaitsTest, public ::testing::WithParamInterface<bool> {
protected:
    void start(const std::map<std::string, std::string>& environment = {}) {
        if (GetParam()) {
            host = winehost::startWithNamedPipes(prefix(), environment);
            parent = winehost::connectToNamedPipes(prefix());
        } else {
            host = startHost(environment);
        }
        ASSERT_TRUE(talk().request(kShortIdleTimeout));
    }
    HostProcess& talk() { return parent ? *parent : *host; }

    std::unique_ptr<HostProcess> host;
    std::unique_ptr<HostProcess> parent;
};

TEST_P(WaitsOnBothTransports, AFrameThatStallsEndsWithinTheIdleTimeout) {
    const struct {
        const char* what;
        std::string bytes;
        const char* answer;
    } rows[] = {
        {"inside the length", std::string("\x40\x00", 2),
         "Error occurred reading request message length"},
        {"inside the body", framestream::encodeFrame(R"({"type":"version"})").substr(0, 10),
         "Error occurred reading request message"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        const auto sent = Clock::now();
        ASSERT_TRUE(talk().sendRaw(row.bytes));
        EXPECT_EQ(talk().receiveFrame(), responsetexts::errorResponse(100, row.answer));
        EXPECT_EQ(host->waitExit(10000), 1);
        EXPECT_GE(secondsSince(sent), 2);
        parent.reset();
    }
}

TEST_P(WaitsOnBothTransports, AParentThatDoesNotReadTheAnswerIsNotWaitedForever) {
    CertificateSpec spec;
    spec.label = "signer";
    spec.emailAltNames = {"test.user@example.com"};
    store().add(spec);
    // An answer larger than every pipe between the host and this test holds.
    const std::string xml = "<Root><CounterpartData>" + std::string(300000, 'c') +
                            "</CounterpartData><RenderedData/></Root>";
    const jsonxx::Object request = signrequests::sign(
        userDetails(*spec.commonName, spec.emailAltNames[0], *spec.abn, {hexText(defaultAki())}),
        {xml});
    start();
    ASSERT_TRUE(talk().sendFrame(request.json()));
    // Not read: the host gives up on the answer after the idle timeout. (Over standard streams
    // the relay waits to hand on what it has taken, so the log tells when the host ended.)
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (log().find("INFO  TARNSigning - Executable removed") == std::string::npos &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    talk().readAllOutput(10000);
    EXPECT_EQ(host->waitExit(10000), 1);
    EXPECT_NE(log().find("Error occurred writing response message to "), std::string::npos)
        << log();
    EXPECT_NE(log().find("System error code = 1460"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Transports, WaitsOnBothTransports, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "NamedPipes" : "StandardStreams";
                         });

TEST_F(WaitsTest, AFolderWhereTheLogBelongsLeavesTheHostWithoutALog) {
    const std::string path = winehost::logPath(prefix());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    auto host = startHost();
    EXPECT_EQ(host->request(R"({"type":"version"})", 10000), winehost::versionResponse());
    host->closeInput();
    EXPECT_EQ(host->waitExit(10000), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove(path);
}

}  // namespace
