#include "ionativecommunicator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/filedescriptor.h"
#include "platform/posix/pipewrite.h"
#include "spawnhost.h"
#include "technicalexception.h"

namespace {

const FramedNativeCommunicator::Texts ioTexts = {
    "Error reading message length from standard output of native signing process",
    "Error reading message from standard output of native signing process",
    "Error writing message length to standard input of native signing process",
    "Error writing message to standard input of native signing process",
    "Timed out waiting for message from standard output of native signing process",
};

// How long one wait for the host's answer lasts before the deadline is looked at again.
constexpr int readPollMs = 1000;

// Moves a descriptor above the standard streams, so binding the child's streams can never
// overwrite one of our own ends. Returns -1 on failure.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// A pipe whose ends are both close-on-exec: the child gets its end only through the
// explicit binding to one of its standard streams.
bool createPipe(FileDescriptor& readEnd, FileDescriptor& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd.reset(aboveStandardStreams(ends[0]));
    writeEnd.reset(aboveStandardStreams(ends[1]));
    return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

}  // namespace

// Requests go into the host's standard input, responses come from its standard output.
struct IONativeCommunicator::Pipes : ByteChannel {
    FileDescriptor childStdinRead;
    FileDescriptor childStdinWrite;
    FileDescriptor childStdoutRead;
    FileDescriptor childStdoutWrite;
    const AnswerDeadline* deadline = nullptr;

    // Waits for bytes, the end of the stream, or the answer's deadline.
    Transfer read(char* buffer, std::size_t size) override {
        for (;;) {
            const int wait = deadline->remainingMs(readPollMs);
            if (wait == 0) return {0, ETIMEDOUT};
            pollfd entry{childStdoutRead.get(), POLLIN, 0};
            const int ready = ::poll(&entry, 1, wait);
            if (ready < 0 && errno != EINTR) return {0, errno};
            if (ready <= 0) continue;
            const ssize_t count = ::read(childStdoutRead.get(), buffer, size);
            if (count >= 0) return {static_cast<std::size_t>(count), 0};
            if (errno != EINTR && errno != EAGAIN) return {0, errno};
        }
    }

    Transfer write(const char* data, std::size_t size) override {
        const ssize_t count = writeWithoutSigpipe(childStdinWrite.get(), data, size);
        if (count <= 0) return {0, count < 0 ? errno : EIO};
        return {static_cast<std::size_t>(count), 0};
    }
};

IONativeCommunicator::IONativeCommunicator()
    : FramedNativeCommunicator(ioTexts), pipes(std::make_unique<Pipes>()) {
    pipes->deadline = &answerDeadline();
    if (!createPipe(pipes->childStdoutRead, pipes->childStdoutWrite)) {
        throw TechnicalException(
            "Error creating pipe for standard output of native signing process");
    }
    if (!createPipe(pipes->childStdinRead, pipes->childStdinWrite)) {
        throw TechnicalException(
            "Error creating pipe for standard input of native signing process");
    }
}

IONativeCommunicator::~IONativeCommunicator() {
    pipes->childStdinRead.reset();
    pipes->childStdinWrite.reset();
    pipes->childStdoutRead.reset();
    pipes->childStdoutWrite.reset();
}

std::shared_ptr<NativeProcess> IONativeCommunicator::startHost(const std::string& path) {
    // Standard error goes nowhere: on the response pipe, any diagnostic text of the host
    // (or of a library it uses) would be read as frame bytes and break the stream.
    auto process =
        spawnHost(path, {}, pipes->childStdinRead.get(), pipes->childStdoutWrite.get(), -1);
    // The host holds its ends now; ours would hide its end from us.
    pipes->childStdinRead.reset();
    pipes->childStdoutWrite.reset();
    return process;
}

ByteChannel& IONativeCommunicator::channel() {
    return *pipes;
}
