/*
 * Turns the time left before the deadline into a fresh poll timeout on each pass, so an EINTR or
 * an early wake-up shortens the wait instead of restarting it.
 */
#include "fdwait.h"

#include <poll.h>

#include <cerrno>

namespace fdwait {

bool waitUntil(int fd, short events, Deadline deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline != never) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            timeoutMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) {
            // duration_cast rounds down, so poll can time out with part of the deadline left (2 ms
            // of 2.7). The loop then polls again.
            if (timeoutMs == 0 || std::chrono::steady_clock::now() >= deadline) return false;
            continue;
        }
        if (errno != EINTR) return true;  // the read or write reports it
    }
}

}  // namespace fdwait
