/*
 * Static helpers for the frame format: the four-byte length field with its lowest byte first, the
 * check against the size limit, the log lines before a response, and the idle wait for input. That
 * wait runs on the shared IdleTimer and a readiness function supplied by the caller.
 */
#include "requestframe.h"

#include <log4cplus/loggingmacros.h>

#include "idletimer.h"
#include "invalidargumentexception.h"

namespace {

constexpr int pollIntervalMs = 100;

}  // namespace

std::uint32_t RequestFrame::decodeLength(const unsigned char* bytes) {
    // Lowest byte first: 0x10 0x00 0x00 0x00 gives 16, and 0x00 0x00 0xA0 0x00 gives 0x00A00000 =
    // 10485760, exactly the limit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::array<char, 4> RequestFrame::encodeLength(std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    // The byte order matches decodeLength: a size of 300 (0x12C) becomes 0x2C 0x01 0x00 0x00.
    return {static_cast<char>(length & 0xff), static_cast<char>(length >> 8 & 0xff),
            static_cast<char>(length >> 16 & 0xff), static_cast<char>(length >> 24 & 0xff)};
}

void RequestFrame::checkLength(std::uint32_t length, log4cplus::Logger& logger) {
    // A length equal to the limit is accepted.
    if (length <= maximumLength) return;
    LOG4CPLUS_ERROR(logger, "Request message length is greater than " << maximumLength);
    throw InvalidArgumentException("Invalid request message length " + std::to_string(length));
}

void RequestFrame::logResponse(const std::string& message, log4cplus::Logger& logger) {
    LOG4CPLUS_INFO(logger, "Sending response message");
    LOG4CPLUS_INFO(logger, "Response message length = " << message.size());
    LOG4CPLUS_DEBUG(logger, "Response message = " << message);
}

bool RequestFrame::awaitRequest(const std::function<bool(int)>& pending,
                                log4cplus::Logger& logger) {
    IdleTimer& timer = IdleTimer::getInstance();
    timer.start();
    // The zero-wait check in the loop condition decides; the result of the timed call is
    // discarded, since it serves only as a pause of at most pollIntervalMs.
    while (!pending(0)) {
        if (timer.hasExpired()) {
            timer.stop();
            LOG4CPLUS_INFO(logger, "Idle timeout expired");
            return false;
        }
        pending(pollIntervalMs);
    }
    // Stopping the timer keeps it from expiring while the request is served.
    timer.stop();
    LOG4CPLUS_INFO(logger, "Received request message");
    return true;
}
