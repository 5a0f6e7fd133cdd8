/*
 * Reads from and writes to the process's standard streams with the POSIX calls, in the form
 * ByteChannel expects.
 */
#include "stdiochannel.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/pipewrite.h"

ByteChannel::Transfer StdioChannel::read(char* buffer, std::size_t size) {
    for (;;) {
        // A signal that interrupts the read is retried. A result of 0 is the end of the stream,
        // reported with error code 0.
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0) return {static_cast<std::size_t>(got), 0};
        if (errno != EINTR) return {0, errno};
    }
}

ByteChannel::Transfer StdioChannel::write(const char* data, std::size_t size) {
    const ssize_t put = writeWithoutSigpipe(STDOUT_FILENO, data, size);
    // A write of zero bytes is reported as EIO, so a failed Transfer always carries a nonzero
    // code.
    if (put <= 0) return {0, put < 0 ? errno : EIO};
    return {static_cast<std::size_t>(put), 0};
}
