#pragma once

#include <cstddef>

// The process's standard input and output as raw byte streams.
namespace standardstreams {

// Switches both streams to untranslated (binary) mode where the platform has such a mode.
void useBinaryMode();
// True when bytes (or the end of input) are waiting on standard input; waits at most
// timeoutMs milliseconds for that.
bool inputPending(int timeoutMs);
// Reads up to size bytes, retrying until size bytes arrived or the input ended.
// Returns the count read; fewer than size means the end of input (or a read error).
std::size_t readInput(char* buffer, std::size_t size);
// Writes all bytes; returns false when the output is broken. Sets errorCode on failure.
bool writeOutput(const char* data, std::size_t size, int& errorCode);

}  // namespace standardstreams
