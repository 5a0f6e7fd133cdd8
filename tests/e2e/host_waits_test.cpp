// Every wait of the host ends: a parent that never connects, one that stalls in the middle of
// a frame, one that never reads the answer, and a log file that is not a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base64.h"
#include "fifoclient.h"
#include "hostexpectations.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "signrequests.h"
#include "tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;
using hostexpectations::versionResponse;

// The host's documented wait for a parent to connect to its named pipes.
constexpr int connectTimeoutMs = 10000;
// A version request that also sets the host's idle timeout to 3000 ms. start() sends it before
// every stall row, so each stalled frame ends within about three seconds instead of the default
// wait.
constexpr char shortIdleTimeout[] = R"({"type":"version","idle_timeout":3000})";

class HostWaits : public ::testing::Test {
protected:
    // With namedPipes the host gets the "/np" argument. XDG_RUNTIME_DIR points at this test's own
    // runtime folder, so the host's pipe folder is the one pipeFolder() names, and no other test
    // shares it.
    HostProcess::Options options(bool namedPipes) const {
        HostProcess::Options o;
        if (namedPipes) o.arguments = {"/np"};
        o.environment = hostEnvironment(home.path());
        o.environment["XDG_RUNTIME_DIR"] = runtime.path();
        return o;
    }
    std::string pipeFolder() const { return runtime.file("tarn-signing"); }
    std::string logPath() const { return home.file("tarn-signing.log"); }
    std::string log() const { return readFile(logPath()); }

    TempDir runtime{"tarn-run"};
    TempDir home{"tarn-home"};
};

// This truncates to whole seconds, so 9.8 s counts as 9. The callers therefore allow one second
// less than the wait they check, for example 10000 / 1000 - 1 = 9.
long secondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

TEST_F(HostWaits, ParentThatDoesNotConnectIsWaitedForAtMostTheConnectionTime) {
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
        // The log is emptied for each row, so the search at the end of the row only finds messages
        // from this row's host.
        writeFile(logPath(), "");
        const auto started = Clock::now();
        HostProcess host(options(true));
        int input = -1;
        if (row.opensInput) {
            const std::string path = pipeFolder() + "/input-pipe";
            // A non-blocking open for writing of a FIFO fails until the pipe exists and a reader
            // holds it open. Polling every 5 ms for up to 10 s therefore returns only once the
            // host has opened its end.
            while (input < 0 && Clock::now() - started < std::chrono::seconds(10)) {
                input = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (input < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_GE(input, 0);
        }
        // This allows the connection wait plus 10 s of margin, 20000 ms in all, before giving up
        // on the exit.
        EXPECT_EQ(host.waitExit(connectTimeoutMs + 10000), 1);
        EXPECT_GE(secondsSince(started), connectTimeoutMs / 1000 - 1);
        EXPECT_NE(log().find(row.logged), std::string::npos) << log();
        // Our end of the input pipe is closed before the next host opens the same pipes.
        if (input >= 0) ::close(input);
        // The pipes are free for the next host.
        HostProcess next(options(true));
        FifoClient client(pipeFolder());
        ASSERT_TRUE(client.connected());
        client.sendFrame(R"({"type":"version"})");
        EXPECT_EQ(client.receiveFrame(), versionResponse());
    }
}

class HostWaitsOnBothTransports : public HostWaits, public ::testing::WithParamInterface<bool> {
protected:
    // A host with a short idle timeout, and the means to talk to it.
    void start() {
        host = std::make_unique<HostProcess>(options(GetParam()));
        // The parameter picks the transport. When it is true, requests go through a FifoClient on
        // the pipe folder; when it is false, client stays null and sendRaw and receive use the
        // host's standard streams.
        if (GetParam()) {
            client = std::make_unique<FifoClient>(pipeFolder());
            ASSERT_TRUE(client->connected());
        }
        // The idle-timeout frame has to be answered before any stalled bytes are sent, so the host
        // already uses the short timeout.
        ASSERT_TRUE(sendRaw(encodeFrame(shortIdleTimeout)));
        ASSERT_TRUE(receive());
    }
    bool sendRaw(const std::string& bytes) {
        return client ? client->sendRaw(bytes) : host->sendRaw(bytes);
    }
    std::optional<std::string> receive() {
        return client ? client->receiveFrame() : host->receiveFrame();
    }

    std::unique_ptr<HostProcess> host;
    std::unique_ptr<FifoClient> client;
};

TEST_P(HostWaitsOnBothTransports, FrameThatStallsEndsWithinTheIdleTimeout) {
    const struct {
        const char* what;
        std::string bytes;
        const char* answer;
    } rows[] = {
        {"inside the length", std::string("\x40\x00", 2),
         "Error occurred reading request message length"},
        {"inside the body", encodeFrame(R"({"type":"version"})").substr(0, 10),
         "Error occurred reading request message"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs a new host, because the previous row's host has exited. Reassigning host
        // and client releases the old ones.
        start();
        const auto sent = Clock::now();
        // The first row sends two bytes that stop inside the length prefix. The second row sends
        // ten bytes of the encoded version frame and stops inside its body.
        ASSERT_TRUE(sendRaw(row.bytes));
        EXPECT_EQ(receive(), hostexpectations::errorResponse(100, row.answer));
        EXPECT_EQ(host->waitExit(10000), 1);
        // This checks at least 2 whole seconds: the 3000 ms idle timeout minus the truncation in
        // secondsSince.
        EXPECT_GE(secondsSince(sent), 2);
    }
}

TEST_P(HostWaitsOnBothTransports, ParentThatDoesNotReadTheAnswerIsNotWaitedForever) {
    // An answer larger than what a pipe holds.
    TempDir data("tarn-waits-db");
    NssFixture store(data.path());
    CertificateSpec spec;
    spec.label = "signer";
    spec.emailAltNames = {"test.user@example.com"};
    store.add(spec);
    // 300000 bytes of counterpart data make the answer larger than a pipe's buffer, so the host's
    // write blocks while nobody reads.
    std::string xml = "<Root><CounterpartData>" + std::string(300000, 'c') +
                      "</CounterpartData><RenderedData/></Root>";
    const jsonxx::Object request = signrequests::forCertificate(spec, {xml});

    HostProcess::Options o = options(GetParam());
    // TARN_NSS_DB points the host at the fixture store that holds the "signer" certificate.
    o.environment["TARN_NSS_DB"] = store.path();
    host = std::make_unique<HostProcess>(o);
    if (GetParam()) {
        client = std::make_unique<FifoClient>(pipeFolder());
        ASSERT_TRUE(client->connected());
    }
    ASSERT_TRUE(sendRaw(encodeFrame(shortIdleTimeout)));
    ASSERT_TRUE(receive());
    ASSERT_TRUE(sendRaw(encodeFrame(request.json())));
    // Not read: the host gives up on the answer after the idle timeout.
    EXPECT_EQ(host->waitExit(30000), 1);
    EXPECT_NE(log().find("Error occurred writing response message to "), std::string::npos)
        << log();
}

INSTANTIATE_TEST_SUITE_P(Transports, HostWaitsOnBothTransports, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "NamedPipes" : "StandardStreams";
                         });

TEST_F(HostWaits, LogFileIsTheUsersAloneAndNeverBlocksTheHost) {
    namespace fs = std::filesystem;
    // Created readable by the user only.
    {
        HostProcess host(options(false));
        EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse());
        // Closing the host's input ends its request loop, and it then exits with 0.
        host.closeInput();
        EXPECT_EQ(host.waitExit(), 0);
    }
    struct stat info {};
    ASSERT_EQ(::stat(logPath().c_str(), &info), 0);
    // Only the permission bits are compared, so the file type bits in st_mode do not matter.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // One left readable by others becomes the user's alone.
    ::chmod(logPath().c_str(), 0644);
    {
        HostProcess host(options(false));
        EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse());
    }
    ASSERT_EQ(::stat(logPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Something other than a file at its place: the host serves without a log.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } rows[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // remove_all clears whatever the previous row left at the log path, whether a file, a FIFO
        // or a folder.
        fs::remove_all(logPath());
        row.make(logPath());
        HostProcess host(options(false));
        // The 10000 ms limit makes a host that waits on its log fail this check instead of hanging
        // the test.
        EXPECT_EQ(host.request(R"({"type":"version"})", 10000), versionResponse());
        host.closeInput();
        EXPECT_EQ(host.waitExit(10000), 0);
    }
}

}  // namespace
