#include "handleio.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace handleio {

namespace {

// Pipes are asked again at this interval while they have no bytes or no room.
constexpr int pollIntervalMs = 10;

DWORD limitedSize(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

bool pipeHoldsInput(HANDLE pipe) {
    DWORD available = 0;
    return !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}

// Sleeps one poll interval, or less when the deadline comes first; false once it has passed.
bool pauseBefore(Deadline deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    Sleep(static_cast<DWORD>(std::min<long long>(left.count(), pollIntervalMs)));
    return true;
}

}  // namespace

bool makeNonBlocking(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_PIPE) return false;
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    return SetNamedPipeHandleState(handle, &mode, nullptr, nullptr) != 0;
}

bool waitForInput(HANDLE handle, int timeoutMs) {
    if (GetFileType(handle) != FILE_TYPE_PIPE) return true;
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pipeHoldsInput(handle)) return true;
        if (!pauseBefore(deadline)) return false;
    }
}

ByteChannel::Transfer read(HANDLE handle, char* buffer, std::size_t size, Deadline deadline) {
    for (;;) {
        DWORD got = 0;
        if (ReadFile(handle, buffer, limitedSize(size), &got, nullptr)) return {got, 0};
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
        // A non-blocking pipe without bytes.
        if (error != ERROR_NO_DATA) return {0, static_cast<int>(error)};
        if (!pauseBefore(deadline)) return {0, ERROR_TIMEOUT};
    }
}

ByteChannel::Transfer write(HANDLE handle, const char* data, std::size_t size, Deadline deadline) {
    // A non-blocking pipe takes nothing while it has less room than a write asks for: smaller
    // writes go in as soon as there is any room.
    DWORD attempt = limitedSize(size);
    for (;;) {
        DWORD put = 0;
        if (!WriteFile(handle, data, attempt, &put, nullptr)) {
            return {0, static_cast<int>(GetLastError())};
        }
        if (put > 0) return {put, 0};
        if (!pauseBefore(deadline)) return {0, ERROR_TIMEOUT};
        attempt = std::max<DWORD>(1, attempt / 2);
    }
}

}  // namespace handleio
