// The real host serving its named pipes ("/np"), driven through the FIFOs as a parent
// drives them. Each test has its own runtime folder (XDG_RUNTIME_DIR) and home.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "fifoclient.h"
#include "hostexpectations.h"
#include "hostprocess.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using hostexpectations::errorResponse;
using hostexpectations::versionResponse;

// Starts the host with "/np" and a private runtime folder, then drives it through the FIFOs in
// pipeFolder() with FifoClient, which sends and receives length-prefixed frames. The tests cover
// the folder's and pipes' permissions, normal and abnormal endings, frames split over many writes,
// the 10485760-byte length limit, a second host started while one serves, pipes left by a killed
// host, and pipe folders that fail the host's check. Tests that expect a host to fail give it its
// own home so its log can be read alone.
const std::string versionRequest = R"({"type":"version"})";

class HostNamedPipes : public ::testing::Test {
protected:
    // Every host of one test shares the runtime folder, so all of them meet the same pipe folder;
    // only the home, and so the log file, can differ.
    HostProcess::Options options(const TempDir& home) const {
        HostProcess::Options o;
        o.arguments = {"/np"};
        o.environment = hostEnvironment(home.path());
        o.environment["XDG_RUNTIME_DIR"] = runtime.path();
        return o;
    }
    HostProcess::Options options() const { return options(home); }
    std::string pipeFolder() const { return runtime.file("tarn-signing"); }
    std::string log(const TempDir& from) const { return readFile(from.file("tarn-signing.log")); }
    std::string log() const { return log(home); }
    // symlink_status does not follow links, so a dangling symbolic link also counts as present.
    bool inFolder(const std::string& name) const {
        return fs::exists(fs::symlink_status(pipeFolder() + "/" + name));
    }

    TempDir runtime{"tarn-run"};
    TempDir home{"tarn-home"};
};

TEST_F(HostNamedPipes, VersionRequestIsAnsweredByteForByte) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    client.sendFrame(versionRequest);
    EXPECT_EQ(client.receiveFrame(), versionResponse());
    client.sendFrame(versionRequest);
    EXPECT_EQ(client.receiveFrame(), versionResponse());
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
    // 18 is the byte length of versionRequest, the frame body the host read.
    EXPECT_NE(log().find("INFO  NamedPipesCommunicator - Request message length = 18"),
              std::string::npos);
}

TEST_F(HostNamedPipes, FoldersArePrivateAndPipesAreGoneOnceConnected) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    client.sendFrame(versionRequest);
    ASSERT_TRUE(client.receiveFrame());
    struct stat info {};
    // lstat rather than stat, so a symbolic link in place of the folder would fail the S_ISDIR
    // check.
    ASSERT_EQ(lstat(pipeFolder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    // Nobody else can join the conversation.
    EXPECT_FALSE(inFolder("input-pipe"));
    EXPECT_FALSE(inFolder("output-pipe"));
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

TEST_F(HostNamedPipes, FifosAreCreatedForTheOwnerOnly) {
    HostProcess host(options());
    // The input pipe waits for its parent; the output pipe does not exist yet.
    struct stat info {};
    // Polls for up to 3000 × 10 ms, 30 seconds; if the pipe never appears, info stays zeroed and
    // the checks below fail.
    for (int i = 0; i < 3000 && lstat((pipeFolder() + "/input-pipe").c_str(), &info) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(inFolder("output-pipe"));
    // Connecting is what lets the host go on; closing input then ends it normally.
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

// The parent closing the input pipe ends the host normally after a one-second pause.
TEST_F(HostNamedPipes, ClosedInputEndsHostWithStatusZero) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    client.sendFrame(versionRequest);
    ASSERT_TRUE(client.receiveFrame());
    // The clock starts just before the close, so the measured time covers the host's one-second
    // pause.
    const auto closed = std::chrono::steady_clock::now();
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
    // A lower bound only: the host sleeps one second before it ends.
    EXPECT_GE(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(1000));
    const std::string text = log();
    EXPECT_NE(text.find("Parent process closed the input pipe"), std::string::npos);
    EXPECT_NE(text.find("Executable removed"), std::string::npos);
}

TEST_F(HostNamedPipes, ZeroLengthFrameEndsHostWithoutResponse) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    // A four-byte length prefix of zero and no body.
    client.sendRaw(std::string(4, '\0'));
    // The host closes its output without sending a frame, and the log below shows this path is not
    // reported as a closed input pipe.
    EXPECT_TRUE(client.outputEnds());
    EXPECT_EQ(host.waitExit(), 0);
    EXPECT_EQ(log().find("Parent process closed the input pipe"), std::string::npos);
}

TEST_F(HostNamedPipes, BodySplitOverManyWritesIsReassembled) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    // A request of several pipe buffers, sent in uneven pieces with pauses in between.
    const std::string request =
        R"({"type":"version","padding":")" + std::string(3 * 4096 + 17, 'x') + "\"}";
    const std::string frame = encodeFrame(request);
    // Pieces grow 1, 4, 13, 40, 121, … bytes, each three times the last plus one, so early pieces
    // cut even the length prefix. For this 12,340-byte frame the ninth piece, 9,841 bytes from
    // offset 4,916, is cut short by substr at the frame's end.
    for (std::size_t at = 0, piece = 1; at < frame.size(); at += piece, piece = piece * 3 + 1) {
        ASSERT_TRUE(client.sendRaw(frame.substr(at, piece)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(client.receiveFrame(), versionResponse());
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

TEST_F(HostNamedPipes, LengthAboveTheLimitIsRefused) {
    // The length prefix is little-endian: bytes 01 00 a0 00 read as 0x00a00001, one above the
    // limit.
    const struct {
        std::string lengthBytes;
        const char* announced;
    } rows[] = {
        {std::string("\x01\x00\xa0\x00", 4), "10485761"},
        {std::string("\xff\xff\xff\xff", 4), "4294967295"},
    };
    for (const auto& row : rows) {
        // Each row starts a fresh host, which exits with status 1, so each gets its own home and
        // its own log.
        TempDir rowHome("tarn-home");
        HostProcess host(options(rowHome));
        FifoClient client(pipeFolder());
        ASSERT_TRUE(client.connected());
        client.sendRaw(row.lengthBytes);
        EXPECT_EQ(
            client.receiveFrame(),
            errorResponse(101, std::string("Invalid request message length ") + row.announced));
        EXPECT_EQ(host.waitExit(), 1);
        EXPECT_NE(log(rowHome).find("Request message length is greater than 10485760"),
                  std::string::npos);
    }
}

TEST_F(HostNamedPipes, LengthAtTheLimitIsAccepted) {
    HostProcess host(options());
    FifoClient client(pipeFolder());
    ASSERT_TRUE(client.connected());
    const std::string head = R"({"type":"version","padding":")";
    const std::string request = head + std::string(10485760 - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(request.size(), 10485760u);
    // The 10 MiB frame is written from another thread so receiveFrame already runs while it is
    // pushed through the pipe; the thread is joined before input is closed.
    std::thread writer([&] { client.sendFrame(request); });
    EXPECT_EQ(client.receiveFrame(), versionResponse());
    writer.join();
    client.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

TEST_F(HostNamedPipes, SecondHostIsRefusedWhileTheFirstServes) {
    HostProcess first(options());
    // Before and after the first host's parent has connected.
    for (const bool connectFirst : {false, true}) {
        std::unique_ptr<FifoClient> client;
        if (connectFirst) {
            client = std::make_unique<FifoClient>(pipeFolder());
            ASSERT_TRUE(client->connected());
        } else {
            for (int i = 0; i < 3000 && !inFolder("input-pipe"); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        TempDir secondHome("tarn-home");
        HostProcess second(options(secondHome));
        // The second host fails at start-up with status 1 and never disturbs the first; its log
        // lines come from its own home.
        EXPECT_EQ(second.waitExit(), 1) << connectFirst;
        const std::string text = log(secondHome);
        EXPECT_NE(
            text.find(
                "ERROR NamedPipesCommunicator - Failed to create input pipe. System error code = "),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("ERROR TARNSigning - Failed to create input pipe"), std::string::npos)
            << text;
        if (connectFirst) {
            // The first host still serves its parent.
            client->sendFrame(versionRequest);
            EXPECT_EQ(client->receiveFrame(), versionResponse());
            client->closeInput();
        }
    }
    EXPECT_EQ(first.waitExit(), 0);
}

// Pipes left behind by a host that was killed do not block the next one.
TEST_F(HostNamedPipes, PipesOfAKilledHostAreReplaced) {
    for (const bool connected : {false, true}) {
        {
            HostProcess killed(options());
            std::unique_ptr<FifoClient> client;
            if (connected) {
                client = std::make_unique<FifoClient>(pipeFolder());
                ASSERT_TRUE(client->connected());
            } else {
                for (int i = 0; i < 3000 && !inFolder("input-pipe"); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // The unconnected case requires the pipe to exist before the kill, so a leftover
                // pipe really is there.
                ASSERT_TRUE(inFolder("input-pipe"));
            }
            killed.kill();
        }
        // The new host must replace whatever the killed one left and serve a fresh client.
        HostProcess next(options());
        FifoClient client(pipeFolder());
        ASSERT_TRUE(client.connected()) << connected;
        client.sendFrame(versionRequest);
        EXPECT_EQ(client.receiveFrame(), versionResponse()) << connected;
        client.closeInput();
        EXPECT_EQ(next.waitExit(), 0);
    }
}

// A pipe folder that is not private is refused, never used.
TEST_F(HostNamedPipes, FolderFailingItsCheckIsRefused) {
    // The symbolic-link row points the pipe folder at this folder; the checks at the end show that
    // nothing was created through the link.
    TempDir elsewhere("tarn-elsewhere");
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare;
        bool needsRoot;
    } rows[] = {
        {"readable by others",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0755);
         },
         false},
        {"open to the group",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0730);
         },
         false},
        {"symbolic link",
         [&](const std::string& f) { fs::create_directory_symlink(elsewhere.path(), f); }, false},
        {"plain file", [](const std::string& f) { writeFile(f, ""); }, false},
        {"owned by another user",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0700);
             const passwd* nobody = getpwnam("nobody");
             ASSERT_NE(nobody, nullptr);
             ASSERT_EQ(chown(f.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that chown to another user are reported as skipped and passed over when not running
        // as root.
        if (row.needsRoot && geteuid() != 0) {
            // chown to another user needs root; CI runs the tests as root.
            std::cout << "[  SKIPPED ] case \"" << row.name << "\": needs root to chown\n";
            continue;
        }
        // remove_all removes a symbolic link itself, not its target, so elsewhere stays empty
        // between rows.
        fs::remove_all(pipeFolder());
        row.prepare(pipeFolder());
        TempDir rowHome("tarn-home");
        HostProcess host(options(rowHome));
        EXPECT_EQ(host.waitExit(), 1);
        const std::string text = log(rowHome);
        EXPECT_NE(
            text.find("ERROR NamedPipesCommunicator - Pipe folder " + pipeFolder() + " refused"),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("Failed to create input pipe"), std::string::npos) << text;
        // No input pipe and no lock file in the link's target: the host refused the folder without
        // using it.
        EXPECT_FALSE(fs::exists(elsewhere.file("input-pipe")));
        EXPECT_FALSE(fs::exists(elsewhere.file("lock")));
        fs::remove_all(pipeFolder());
    }
}

}  // namespace
