/*
 * Implements blocking reads and writes over two Win32 handles. ReadFile and WriteFile results
 * become a byte count and an error code, and each transfer is capped at 1 MiB.
 */
#include "handle_channel.hpp"

#include <algorithm>

namespace tarn::wintest {

namespace {

DWORD limited(std::size_t size) {
    // Caps a transfer at 1 MiB (1 << 20 bytes) so the size fits a DWORD; a larger request moves
    // fewer bytes.
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
}

}  // namespace

HandleChannel HandleChannel::standardStreams() {
    return HandleChannel(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
}

ByteChannel::Transfer HandleChannel::read(char* buffer, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(input, buffer, limited(size), &got, nullptr)) return {got, 0};
    const DWORD error = GetLastError();
    // A closed pipe or end of file gives zero bytes and no error, marking the end of input rather
    // than a failure.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, static_cast<int>(error)};
}

ByteChannel::Transfer HandleChannel::write(const char* data, std::size_t size) {
    DWORD put = 0;
    if (!WriteFile(output, data, limited(size), &put, nullptr) || put == 0)
        return {0, static_cast<int>(GetLastError())};
    return {put, 0};
}

}  // namespace tarn::wintest
