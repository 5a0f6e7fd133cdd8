#pragma once

#include <chrono>

// Waits for a descriptor to be ready with poll, until a deadline; the end of the stream and
// errors count as ready (the next read or write reports them). Retries on EINTR.
namespace fdwait {

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline never = Deadline::max();

// True when ready before the deadline.
bool waitUntil(int fd, short events, Deadline deadline);

}  // namespace fdwait
