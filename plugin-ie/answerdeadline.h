#pragma once

#include <chrono>

// How long a transport waits for the host's answer to a request, from the moment it starts
// to read the answer until the answer's last byte.
class AnswerDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // Five minutes: the user may have to enter a PIN for the signing key, and the largest
    // request (10 MiB of documents) takes well under a minute to sign.
    static constexpr std::chrono::milliseconds defaultLimit{300000};

    explicit AnswerDeadline(std::chrono::milliseconds limit = defaultLimit) : limit(limit) {}

    void setLimit(std::chrono::milliseconds newLimit) { limit = newLimit; }
    // The wait begins now.
    void start() { end = Clock::now() + limit; }
    // Milliseconds left, at most cap (0 once the deadline has passed).
    int remainingMs(int cap) const;
    bool passed() const { return Clock::now() >= end; }

private:
    std::chrono::milliseconds limit;
    Clock::time_point end = Clock::time_point::max();
};
