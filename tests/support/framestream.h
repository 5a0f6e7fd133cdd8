#pragma once

#include <chrono>
#include <optional>
#include <string>

// Frames on a raw descriptor, as a parent reads and writes them, with time limits.
namespace framestream {

// Milliseconds from now to the deadline, never negative (a poll timeout).
int remainingMs(std::chrono::steady_clock::time_point deadline);
// 4 little-endian length bytes, then the body.
std::string encodeFrame(const std::string& body);
// Reads exactly size bytes; false when the stream ended or the time ran out first.
bool readExactly(int fd, char* buffer, std::size_t size, int timeoutMs);
// Reads one frame; none when the stream ended or the time ran out first.
std::optional<std::string> readFrame(int fd, int timeoutMs);

}  // namespace framestream
