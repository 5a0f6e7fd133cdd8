// The plug-in's named-pipe transport on real FIFOs, with the test playing the host's side
// byte by byte (frames the real host never sends: short bodies, pieces, empty answers) and
// planting pipes that are not the host's. Also: where the pipe folder is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "namedpipesnativecommunicator.h"
#include "pipename.h"
#include "platform/posix/pipefolder.h"
#include "technicalmessage.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The text expected whenever the communicator cannot use the input pipe: a planted file of the
// wrong kind, a folder failing its check, or a host that ends before the pipes appear.
const char* const inputOpenError = "Could not open input pipe of native signing process";

// Points XDG_RUNTIME_DIR at a fresh temporary folder while the object lives, and in the destructor
// restores the old value or removes the variable. pipes() is the tarn-signing subfolder where the
// communicator looks for its FIFOs.
class RuntimeFolder {
public:
    RuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous = old;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    ~RuntimeFolder() {
        if (previous) {
            setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    std::string pipes() const { return runtime.file("tarn-signing"); }
    const TempDir& dir() const { return runtime; }

private:
    TempDir runtime{"tarn-run"};
    std::optional<std::string> previous;
};

// Encodes n as four little-endian bytes, the length prefix of every frame; for example, 10000
// (0x2710) gives the bytes 0x10, 0x27, 0, 0.
std::string lengthBytes(std::uint32_t n) {
    return std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                       static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24 & 0xff)};
}

// The host's ends of the two FIFOs, made the way the host makes them.
class ScriptedHost {
public:
    // Makes the folder 0700 and both FIFOs 0600, then opens them on a separate thread, because a
    // blocking open of a FIFO waits until the other end is opened too.
    explicit ScriptedHost(const std::string& folder) : folder(folder) {
        fs::create_directory(folder);
        chmod(folder.c_str(), 0700);
        mkfifo((folder + "/input-pipe").c_str(), 0600);
        mkfifo((folder + "/output-pipe").c_str(), 0600);
        opener = std::thread([this] {
            input = open((this->folder + "/input-pipe").c_str(), O_RDONLY | O_CLOEXEC);
            output = open((this->folder + "/output-pipe").c_str(), O_WRONLY | O_CLOEXEC);
        });
    }
    ~ScriptedHost() {
        // Joining first guarantees the opener thread no longer writes input and output before they
        // are closed.
        if (opener.joinable()) opener.join();
        if (input >= 0) close(input);
        closeOutput();
    }
    // Call this after constructing the communicator; it returns once both opens have finished, and
    // only then may read and write be used.
    void connected() { opener.join(); }
    // Loops until size bytes arrive, the writer closes, or an error occurs, so a short result
    // shows the frame ended early.
    std::string read(std::size_t size) {
        std::string bytes(size, '\0');
        std::size_t total = 0;
        while (total < size) {
            const ssize_t got = ::read(input, &bytes[total], size - total);
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
        }
        bytes.resize(total);
        return bytes;
    }
    void write(const std::string& bytes) {
        // On a short write, ASSERT_EQ fails the test and returns from this helper only.
        ASSERT_EQ(::write(output, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closing the write end gives the communicator end of file; setting -1 keeps the destructor
    // from closing it again.
    void closeOutput() {
        if (output >= 0) close(output);
        output = -1;
    }

private:
    std::string folder;
    std::thread opener;
    int input = -1;
    int output = -1;
};

// baseFolder uses XDG_RUNTIME_DIR only while it is 0700, absolute and existing, and otherwise
// falls back to /tmp/tarn-signing-<euid>. Pipe names are that base plus "/tarn-signing/" plus the
// name.
TEST(PipeFolder, RuntimeFolderWhenItIsPrivateElseAFolderInTmp) {
    RuntimeFolder runtime;
    const std::string fallback = "/tmp/tarn-signing-" + std::to_string(geteuid());
    EXPECT_EQ(pipefolder::baseFolder(), runtime.dir().path());
    EXPECT_EQ(buildPipeName("input-pipe"), runtime.pipes() + "/input-pipe");
    EXPECT_EQ(buildPipeName("output-pipe"), runtime.pipes() + "/output-pipe");
    // Letting others read the folder is enough to lose it to the fallback.
    chmod(runtime.dir().path().c_str(), 0755);
    EXPECT_EQ(pipefolder::baseFolder(), fallback);
    chmod(runtime.dir().path().c_str(), 0700);
    for (const char* value : {"", "relative/run", "/nonexistent-tarn-folder"}) {
        setenv("XDG_RUNTIME_DIR", value, 1);
        EXPECT_EQ(pipefolder::baseFolder(), fallback) << value;
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(buildPipeName("input-pipe"), fallback + "/tarn-signing/input-pipe");
}

TEST(NamedPipesNativeCommunicator, FramesGoOutWholeAndComeBackWhole) {
    RuntimeFolder runtime;
    ScriptedHost host(runtime.pipes());
    NamedPipesNativeCommunicator transport;
    host.connected();

    // 3 * 4096 + 5 = 12293 bytes, so the body spans more than three 4096-byte blocks; the host
    // reads the 4-byte prefix first and then the body.
    const std::string request(3 * 4096 + 5, 'r');
    transport.sendMessage(request);
    EXPECT_EQ(host.read(4), lengthBytes(static_cast<std::uint32_t>(request.size())));
    EXPECT_EQ(host.read(request.size()), request);
    // An empty message still sends four zero length bytes and no body.
    transport.sendMessage("");
    EXPECT_EQ(host.read(4), lengthBytes(0));

    // A response delivered in pieces comes back whole; one announcing nothing at once.
    const std::string response(10000, 'a');
    // The writer runs on its own thread because readMessage blocks the test thread. The 10000
    // bytes arrive in pieces of 3000, 3000, 3000 and 1000, with 10 ms pauses between them.
    std::thread writer([&] {
        host.write(lengthBytes(10000));
        for (std::size_t at = 0; at < response.size(); at += 3000) {
            host.write(response.substr(at, 3000));
            std::this_thread::sleep_for(10ms);
        }
        // A zero-length frame, then the 2-byte frame "ok", checks that frames after an empty one
        // stay aligned.
        host.write(lengthBytes(0));
        host.write(lengthBytes(2) + "ok");
    });
    EXPECT_EQ(transport.readMessage(), response);
    EXPECT_EQ(transport.readMessage(), "");
    EXPECT_EQ(transport.readMessage(), "ok");
    writer.join();
}

// Each row gets a fresh folder, host and transport. Closing the host's write end makes the read
// hit end of file: no bytes, or 2 of the 4 length bytes, gives the length error, while a length of
// 100 followed by only 50 body bytes gives the body error.
TEST(NamedPipesNativeCommunicator, HostEndingEarlyGivesTheReadTexts) {
    const struct {
        std::string written;
        const char* error;
    } rows[] = {
        {"", "Error occurred reading message length from output pipe of native signing process"},
        {std::string("\x05\x00", 2),
         "Error occurred reading message length from output pipe of native signing process"},
        {lengthBytes(100) + std::string(50, 'x'),
         "Error occurred reading message from output pipe of native signing process"},
    };
    for (const auto& row : rows) {
        RuntimeFolder runtime;
        ScriptedHost host(runtime.pipes());
        NamedPipesNativeCommunicator transport;
        host.connected();
        host.write(row.written);
        host.closeOutput();
        EXPECT_EQ(technicalMessage([&] { transport.readMessage(); }), row.error);
    }
}

// A host that stalls in its answer is given up at the answer's deadline.
TEST(NamedPipesNativeCommunicator, StalledAnswerEndsAtTheDeadline) {
    // Two stalls: no bytes at all, and a length of 100 with only 3 body bytes. The host's write
    // end stays open, so only the 300 ms deadline, not end of file, ends the read.
    for (const std::string& written : {std::string(), lengthBytes(100) + "abc"}) {
        RuntimeFolder runtime;
        ScriptedHost host(runtime.pipes());
        NamedPipesNativeCommunicator transport;
        host.connected();
        // Set before the host writes, so the read uses this short deadline.
        transport.setAnswerTimeout(300ms);
        host.write(written);
        EXPECT_EQ(technicalMessage([&] { transport.readMessage(); }),
                  "Timed out waiting for message from output pipe of native signing process");
    }
}

// Only FIFOs of this user that nobody else may open, reached through the private folder.
TEST(NamedPipesNativeCommunicator, PipesThatAreNotTheHostsAreRefused) {
    // The FIFO behind the symbolic link lies outside the pipe folder.
    TempDir elsewhere("tarn-elsewhere");
    const struct {
        const char* name;
        std::function<void(const std::string&)> plant;
    } rows[] = {
        {"FIFO open to others",
         [](const std::string& f) {
             mkfifo((f + "/input-pipe").c_str(), 0600);
             // mkfifo applies the umask, so chmod is what makes the mode exactly 0666.
             chmod((f + "/input-pipe").c_str(), 0666);
         }},
        {"plain file",
         [](const std::string& f) {
             // A regular file with owner-only mode is refused because it is not a FIFO.
             writeFile(f + "/input-pipe", "x");
             chmod((f + "/input-pipe").c_str(), 0600);
         }},
        {"symbolic link to a FIFO",
         [&](const std::string& f) {
             mkfifo(elsewhere.file("fifo").c_str(), 0600);
             // The link leads to a 0600 FIFO of this user, so only the fact that the path is a
             // link can cause the refusal.
             fs::create_symlink(elsewhere.file("fifo"), f + "/input-pipe");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeFolder runtime;
        // The folder is made private, so the planted input-pipe is the only thing wrong.
        fs::create_directory(runtime.pipes());
        chmod(runtime.pipes().c_str(), 0700);
        row.plant(runtime.pipes());
        // A reader, so that a write open of the planted FIFO would succeed.
        std::thread reader([&] {
            // O_NONBLOCK lets this read open return with no writer present; the 200 ms hold keeps
            // it open during the transport's attempt.
            const int fd =
                open((runtime.pipes() + "/input-pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(200ms);
            if (fd >= 0) close(fd);
        });
        // The 50 ms head start lets the reader's open be in place before the transport is
        // constructed.
        std::this_thread::sleep_for(50ms);
        // The callback always returns true, so the refusal comes from checking the planted file
        // and not from the wait ending.
        EXPECT_EQ(
            technicalMessage([] { NamedPipesNativeCommunicator transport([] { return true; }); }),
            inputOpenError);
        reader.join();
    }
}

// A 0755 folder is refused at once, even though the callback would let the wait go on
// indefinitely.
TEST(NamedPipesNativeCommunicator, FolderFailingItsCheckIsNeverUsed) {
    RuntimeFolder runtime;
    fs::create_directory(runtime.pipes());
    chmod(runtime.pipes().c_str(), 0755);
    EXPECT_EQ(technicalMessage([] { NamedPipesNativeCommunicator transport([] { return true; }); }),
              inputOpenError);
}

// Waiting for the pipes ends once the host that should create them has ended.
TEST(NamedPipesNativeCommunicator, WaitEndsWithTheHost) {
    // No pipes are ever created. The callback returns true on calls 1 to 4 and false on call 5,
    // after which construction throws; asked == 5 shows the communicator stops asking after the
    // first false.
    RuntimeFolder runtime;
    int asked = 0;
    EXPECT_EQ(technicalMessage(
                  [&] { NamedPipesNativeCommunicator transport([&] { return ++asked < 5; }); }),
              inputOpenError);
    EXPECT_EQ(asked, 5);
}

}  // namespace
