// The host's named pipes are FIFOs in the user's private pipe folder. They are opened only
// through that folder after it passed its check, and used only when they are FIFOs of this
// user that nobody else may open; anything else fails like a pipe that cannot be opened.
#include "namedpipesnativecommunicator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "pipefolderlock.h"
#include "pipename.h"
#include "platform/posix/filedescriptor.h"
#include "platform/posix/pipefolder.h"
#include "platform/posix/pipewrite.h"
#include "technicalexception.h"

namespace {

const FramedNativeCommunicator::Texts namedPipeTexts = {
    "Error occurred reading message length from output pipe of native signing process",
    "Error occurred reading message from output pipe of native signing process",
    "Error occurred writing message length to input pipe of native signing process",
    "Error occurred writing message to input pipe of native signing process",
    "Timed out waiting for message from output pipe of native signing process",
};

constexpr int readPollMs = 100;

// A FIFO owned by this user that neither group nor others may open.
bool isHostPipe(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

bool hasEnded(const std::function<bool()>& hostRunning) {
    return hostRunning && !hostRunning();
}

// Opens one pipe without blocking: a write open succeeds only while the host holds the
// read end, so a pipe left behind by an ended host is never taken for a live one. Waits for
// the pipe to appear, at most openTimeoutMs and no longer than the host runs. With a host
// process id, waits as well while that process does not hold the folder's lock: pipes that
// another host serves are left alone.
FileDescriptor openPipe(const std::string& name, int access, const char* failure,
                        const std::function<bool()>& hostRunning, PipeWatch& watch,
                        long hostProcessId) {
    using Clock = std::chrono::steady_clock;
    const std::string shortName = pipefolder::entryName(name);
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(NamedPipesNativeCommunicator::openTimeoutMs);
    for (;;) {
        pipefolder::OpenResult opened = pipefolder::openExisting();
        int error = opened.errorCode;
        if (opened.folder.isOpen() && hostProcessId != 0 &&
            pipefolderlock::holder(opened.folder.get()) != hostProcessId) {
            error = ENOENT;
        } else if (opened.folder.isOpen()) {
            FileDescriptor pipe(::openat(opened.folder.get(), shortName.c_str(),
                                         access | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
            if (pipe.isOpen()) {
                if (!isHostPipe(pipe.get())) throw TechnicalException(failure);
                return pipe;
            }
            error = errno;
            if (error != ENOENT && error != ENXIO && error != EINTR)
                throw TechnicalException(failure);
        } else if (error != ENOENT) {
            // A folder that fails its check is never used.
            throw TechnicalException(failure);
        }
        if (hasEnded(hostRunning) || Clock::now() >= deadline) throw TechnicalException(failure);
        if (error == ENXIO) {
            // The pipe is there and its host is about to open its end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            watch.waitForChange(NamedPipesNativeCommunicator::hostCheckIntervalMs);
        }
    }
}

}  // namespace

// Requests go into the host's input pipe, responses come from its output pipe.
struct NamedPipesNativeCommunicator::Pipes : ByteChannel {
    FileDescriptor inputPipe;
    FileDescriptor outputPipe;
    std::function<bool()> hostRunning;
    const AnswerDeadline* deadline = nullptr;

    Transfer read(char* buffer, std::size_t size) override {
        // The output pipe is non-blocking: a read before the host has opened its end would
        // report the end of the stream. poll waits for bytes, or for the host's end to close
        // after it was open; while nothing comes, check that the host still runs, and give up
        // at the answer's deadline.
        bool lastLook = false;
        for (;;) {
            const int wait = lastLook ? 0 : deadline->remainingMs(readPollMs);
            if (!lastLook && wait == 0) return {0, ETIMEDOUT};
            pollfd entry{outputPipe.get(), POLLIN, 0};
            const int ready = ::poll(&entry, 1, wait);
            if (ready < 0 && errno != EINTR) return {0, errno};
            if (ready > 0) {
                const ssize_t count = ::read(outputPipe.get(), buffer, size);
                if (count > 0) return {static_cast<std::size_t>(count), 0};
                if (count == 0) return {0, 0};
                if (errno != EAGAIN && errno != EINTR) return {0, errno};
                continue;
            }
            if (lastLook) return {0, 0};
            // Bytes written just before the host ended are still taken.
            if (ready == 0 && hasEnded(hostRunning)) lastLook = true;
        }
    }

    Transfer write(const char* data, std::size_t size) override {
        const ssize_t count = writeWithoutSigpipe(inputPipe.get(), data, size);
        if (count <= 0) return {0, count < 0 ? errno : EIO};
        return {static_cast<std::size_t>(count), 0};
    }
};

NamedPipesNativeCommunicator::NamedPipesNativeCommunicator(std::function<bool()> hostRunning,
                                                           PipeWatch* watch, long hostProcessId)
    : FramedNativeCommunicator(namedPipeTexts), pipes(std::make_unique<Pipes>()) {
    pipes->hostRunning = std::move(hostRunning);
    pipes->deadline = &answerDeadline();
    std::unique_ptr<PipeWatch> ownWatch;
    if (watch == nullptr) {
        ownWatch = PipeWatch::create();
        watch = ownWatch.get();
    }
    const std::string inputName = buildPipeName("input-pipe");
    const std::string outputName = buildPipeName("output-pipe");
    // The host creates its output pipe only once its input pipe is connected.
    pipes->inputPipe =
        openPipe(inputName, O_WRONLY, "Could not open input pipe of native signing process",
                 pipes->hostRunning, *watch, hostProcessId);
    const int flags = ::fcntl(pipes->inputPipe.get(), F_GETFL);
    if (flags < 0 || ::fcntl(pipes->inputPipe.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw TechnicalException("Could not open input pipe of native signing process");
    }
    pipes->outputPipe =
        openPipe(outputName, O_RDONLY, "Could not open output pipe of native signing process",
                 pipes->hostRunning, *watch, hostProcessId);
}

NamedPipesNativeCommunicator::~NamedPipesNativeCommunicator() {
    pipes->inputPipe.reset();
    pipes->outputPipe.reset();
}

ByteChannel& NamedPipesNativeCommunicator::channel() {
    return *pipes;
}
