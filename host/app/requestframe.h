#pragma once

#include <log4cplus/logger.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What the host's transports share about frames: the length field, the request size limit
// and the idle wait for the next request.
class RequestFrame {
public:
    // Largest request body the host accepts, in bytes.
    static constexpr std::uint32_t maximumLength = 10485760;

    static std::uint32_t decodeLength(const unsigned char* bytes);
    static std::array<char, 4> encodeLength(std::size_t size);
    // Logs and throws InvalidArgumentException for a length above the limit.
    static void checkLength(std::uint32_t length, log4cplus::Logger& logger);
    // The log lines before a response is sent.
    static void logResponse(const std::string& message, log4cplus::Logger& logger);
    // Waits for input with the idle timer running: a request already waiting is taken
    // before the timer is consulted. `pending` tells, waiting at most the given
    // milliseconds, whether input (or its end) is waiting. False when the timer expired.
    static bool awaitRequest(const std::function<bool(int)>& pending, log4cplus::Logger& logger);
};
