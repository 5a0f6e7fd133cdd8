/*
 * Frames are a 4-byte little-endian length followed by that many body bytes. encodeFrame builds
 * one, and readFrame reads one through readExactly, whose poll and read loop is bounded by a
 * deadline. remainingMs turns that deadline into poll's timeout.
 */
#include "framestream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace framestream {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // Never negative: once the deadline has passed poll gets 0, returns at once, and the loop
    // ends.
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string encodeFrame(const std::string& body) {
    const auto size = static_cast<std::uint32_t>(body.size());
    std::string frame;
    frame.reserve(body.size() + 4);
    // Lowest byte first: a body of 258 bytes gets the prefix 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<char>(size >> shift & 0xff));
    frame += body;
    return frame;
}

bool readExactly(int fd, char* buffer, std::size_t size, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t total = 0;
    while (total < size) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // Zero ready descriptors means the deadline ran out.
        if (ready <= 0) return false;
        const ssize_t got = read(fd, buffer + total, size - total);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A read of 0 is end of stream before size bytes arrived.
        if (got <= 0) return false;
        total += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> readFrame(int fd, int timeoutMs) {
    unsigned char lengthBytes[4];
    // The length and the body each get the full timeoutMs, so one frame can take up to twice that
    // long.
    if (!readExactly(fd, reinterpret_cast<char*>(lengthBytes), 4, timeoutMs)) return std::nullopt;
    // The top byte is widened to uint32_t before the 24-bit shift, since shifting an int-promoted
    // byte of 0x80 or more would overflow.
    const std::uint32_t length = lengthBytes[0] | lengthBytes[1] << 8 | lengthBytes[2] << 16 |
                                 static_cast<std::uint32_t>(lengthBytes[3]) << 24;
    std::string body(length, '\0');
    // An empty body needs no read.
    if (length > 0 && !readExactly(fd, &body[0], length, timeoutMs)) return std::nullopt;
    return body;
}

}  // namespace framestream
