// The host's named pipes as two FIFOs in the user's private pipe folder. A lock file in the
// folder makes sure that only one host serves them: the holder removes what an ended host
// left behind and creates fresh FIFOs. Once the parent has opened both, the FIFOs are
// removed from the folder, so no second client can join the conversation.
#include "hostpipes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "fdwait.h"
#include "platform/posix/filedescriptor.h"
#include "platform/posix/pipefolder.h"
#include "platform/posix/pipewrite.h"
#include "waitinterrupter.h"

namespace {

constexpr mode_t fifoMode = 0600;

int openRetrying(int folder, const std::string& name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

struct HostPipes::State {
    std::string inputName;
    std::string outputName;
    pipefolder::Folder folder;
    FileDescriptor lock;
    FileDescriptor input;
    FileDescriptor output;
    Deadline deadline = Deadline::max();
    bool inputLinked = false;
    bool outputLinked = false;

    void removeFifo(const std::string& name, bool& linked) {
        if (linked) ::unlinkat(folder.get(), name.c_str(), 0);
        linked = false;
    }

    void makeFifo(const std::string& name, bool& linked) {
        if (::mkfifoat(folder.get(), name.c_str(), fifoMode) != 0) throw PipeError(errno, "");
        linked = true;
    }

    // Opens one end of a FIFO, which waits for the other end; at most timeoutMs.
    int openFifo(const std::string& name, int flags, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        const WaitInterrupter interrupter;
        for (;;) {
            const int fd = ::openat(folder.get(), name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) return fd;
            if (errno != EINTR) throw PipeError(errno, "");
            if (std::chrono::steady_clock::now() >= until) {
                throw PipeError(ETIMEDOUT, "The parent did not connect within " +
                                               std::to_string(timeoutMs) + " milliseconds");
            }
        }
    }
};

HostPipes::HostPipes(const std::string& inputName, const std::string& outputName)
    : state(std::make_unique<State>()) {
    state->inputName = pipefolder::entryName(inputName);
    state->outputName = pipefolder::entryName(outputName);
}

HostPipes::~HostPipes() {
    state->input.reset();
    state->output.reset();
    // Still under the lock: what is left in the folder is ours.
    state->removeFifo(state->inputName, state->inputLinked);
    state->removeFifo(state->outputName, state->outputLinked);
    state->lock.reset();
}

void HostPipes::createInputPipe() {
    pipefolder::OpenResult opened = pipefolder::createAndOpen();
    if (!opened.folder.isOpen()) throw PipeError(opened.errorCode, opened.detail);
    state->folder = std::move(opened.folder);

    state->lock.reset(
        openRetrying(state->folder.get(), pipefolder::lockFileName, O_RDWR | O_CREAT, fifoMode));
    if (state->lock.get() < 0)
        throw PipeError(errno, "Cannot open the lock file of the pipe folder");
    int locked;
    do {
        locked = ::flock(state->lock.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        throw PipeError(error, error == EWOULDBLOCK
                                   ? "Another host serves the named pipes of this user"
                                   : "Cannot lock the pipe folder");
    }

    // FIFOs left behind by a host that did not end normally.
    for (const std::string& name : {state->inputName, state->outputName}) {
        if (::unlinkat(state->folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
            throw PipeError(errno, "Cannot remove the old pipe " + name);
        }
    }
    state->makeFifo(state->inputName, state->inputLinked);
}

void HostPipes::connectInputPipe(int timeoutMs) {
    // Opening the read end blocks until the parent opens the write end.
    state->input.reset(state->openFifo(state->inputName, O_RDONLY, timeoutMs));
}

void HostPipes::createOutputPipe() {
    state->makeFifo(state->outputName, state->outputLinked);
}

void HostPipes::connectOutputPipe(int timeoutMs) {
    // Opening the write end blocks until the parent opens the read end.
    state->output.reset(state->openFifo(state->outputName, O_WRONLY, timeoutMs));
    state->removeFifo(state->inputName, state->inputLinked);
    state->removeFifo(state->outputName, state->outputLinked);
}

bool HostPipes::waitForInput(int timeoutMs) {
    pollfd entry{state->input.get(), POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0) return errno != EINTR;
    return ready > 0;
}

void HostPipes::setDeadline(Deadline deadline) {
    state->deadline = deadline;
}

ByteChannel::Transfer HostPipes::read(char* buffer, std::size_t size) {
    if (!fdwait::waitUntil(state->input.get(), POLLIN, state->deadline)) return {0, ETIMEDOUT};
    ssize_t count;
    do {
        count = ::read(state->input.get(), buffer, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return {0, errno};
    return {static_cast<std::size_t>(count), 0};
}

ByteChannel::Transfer HostPipes::write(const char* data, std::size_t size) {
    // Once the pipe has room, a write of up to PIPE_BUF bytes (the frame codec's chunk) does
    // not block.
    if (!fdwait::waitUntil(state->output.get(), POLLOUT, state->deadline)) return {0, ETIMEDOUT};
    const ssize_t count = writeWithoutSigpipe(state->output.get(), data, size);
    if (count <= 0) return {0, count < 0 ? errno : EIO};
    return {static_cast<std::size_t>(count), 0};
}
