#pragma once

#include <cstdint>

// Times the wait for the next request; the host ends when it has expired.
class IdleTimer {
public:
    static constexpr double defaultTimeoutMs = 120000.0;
    static constexpr double minimumTimeoutMs = 3000.0;

    static IdleTimer& getInstance();

    void start();
    void stop();
    bool hasExpired() const;
    // Milliseconds left before expiry (0 when expired, the whole timeout when stopped).
    double remainingMs() const;

    double getTimeoutMs() const { return timeoutMs; }
    // Sets the timeout, never below the minimum; values that are not numbers are ignored.
    void setTimeoutMs(double value);

private:
    IdleTimer() = default;
    double elapsedMs() const;

    double timeoutMs = defaultTimeoutMs;
    std::int64_t startTime = 0;
    bool stopped = true;
};
