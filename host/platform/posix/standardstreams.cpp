#include "standardstreams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "fdwait.h"

StandardStreams::StandardStreams() {
    // POSIX streams carry bytes unchanged already.
}

bool StandardStreams::inputPending(int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&fd, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // Readable data, a hang-up (end of input) or an error all make the next read
        // report what happened, so each counts as pending.
        return ready > 0;
    }
}

ByteChannel::Transfer StandardStreams::read(char* buffer, std::size_t size) {
    if (!fdwait::waitUntil(STDIN_FILENO, POLLIN, deadline)) return {0, ETIMEDOUT};
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got > 0) return {static_cast<std::size_t>(got), 0};
        if (got == 0) return {0, 0};
        if (errno != EINTR) return {0, errno};
    }
}

ByteChannel::Transfer StandardStreams::write(const char* data, std::size_t size) {
    // Once the pipe has room, a write of up to PIPE_BUF bytes (the frame codec's chunk) does
    // not block.
    if (!fdwait::waitUntil(STDOUT_FILENO, POLLOUT, deadline)) return {0, ETIMEDOUT};
    for (;;) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size);
        if (put > 0) return {static_cast<std::size_t>(put), 0};
        if (put == 0) return {0, EIO};
        if (errno != EINTR) return {0, errno};
    }
}
