/*
 * A process-wide stopwatch on the steady clock in nanoseconds. start records the time, stop
 * freezes it so nothing can expire, and the timeout is clamped to the minimum when it is set.
 */
#include "idletimer.h"

#include <chrono>
#include <cmath>

namespace {

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

IdleTimer& IdleTimer::getInstance() {
    // Created on the first call and shared by every caller.
    static IdleTimer instance;
    return instance;
}

void IdleTimer::start() {
    startTime = nowNs();
    stopped = false;
}

void IdleTimer::stop() {
    stopped = true;
}

double IdleTimer::elapsedMs() const {
    return static_cast<double>(nowNs() - startTime) / 1000000.0;
}

bool IdleTimer::hasExpired() const {
    // A stopped timer never expires, whatever time has passed.
    return !stopped && elapsedMs() > timeoutMs;
}

double IdleTimer::remainingMs() const {
    if (stopped) return timeoutMs;
    const double left = timeoutMs - elapsedMs();
    return left > 0 ? left : 0;
}

void IdleTimer::setTimeoutMs(double value) {
    if (std::isnan(value)) return;
    // For example, 1000 becomes 3000, while 5000 is kept as it is.
    timeoutMs = value < minimumTimeoutMs ? minimumTimeoutMs : value;
}
