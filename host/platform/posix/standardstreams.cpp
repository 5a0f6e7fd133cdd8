#include "standardstreams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace standardstreams {

void useBinaryMode() {
    // POSIX streams carry bytes unchanged already.
}

bool inputPending(int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = poll(&fd, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // Readable data, a hang-up (end of input) or an error all make the next read
        // report what happened, so each counts as pending.
        return ready > 0;
    }
}

std::size_t readInput(char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = read(STDIN_FILENO, buffer + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

bool writeOutput(const char* data, std::size_t size, int& errorCode) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t put = write(STDOUT_FILENO, data + total, size - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            errorCode = put < 0 ? errno : 0;
            return false;
        }
        total += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace standardstreams
