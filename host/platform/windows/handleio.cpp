#include "handleio.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace handleio {

namespace {

// Pipes opened for blocking I/O cannot be waited on: they are asked again at this interval.
constexpr int pollIntervalMs = 10;

DWORD limitedSize(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

bool pipeHoldsInput(HANDLE pipe) {
    DWORD available = 0;
    return !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}

}  // namespace

bool waitForInput(HANDLE handle, int timeoutMs) {
    if (GetFileType(handle) != FILE_TYPE_PIPE) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pipeHoldsInput(handle)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        Sleep(static_cast<DWORD>(std::min<long long>(left, pollIntervalMs)));
    }
}

ByteChannel::Transfer read(HANDLE handle, char* buffer, std::size_t size) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, limitedSize(size), &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
        return {0, static_cast<int>(error)};
    }
    return {got, 0};
}

ByteChannel::Transfer write(HANDLE handle, const char* data, std::size_t size) {
    DWORD put = 0;
    if (!WriteFile(handle, data, limitedSize(size), &put, nullptr)) {
        return {0, static_cast<int>(GetLastError())};
    }
    if (put == 0) return {0, ERROR_WRITE_FAULT};
    return {put, 0};
}

}  // namespace handleio
