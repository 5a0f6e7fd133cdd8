// A pipe cannot be waited on for bytes, so a read asks the pipe how many bytes it holds and
// reads only when there are some (or when the question fails: the read then tells what
// happened). In between it sleeps: briefly at first, as answers usually come at once, longer
// once the host is busy with a long request.
#include "pipechannel.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int quickPolls = 200;
constexpr int quickPollMs = 1;
constexpr int slowPollMs = 10;

DWORD limitedSize(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

bool endOfStream(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace

ByteChannel::Transfer PipeChannel::read(char* buffer, std::size_t size) {
    for (int polls = 0;; ++polls) {
        DWORD available = 0;
        if (!PeekNamedPipe(readHandle, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
            DWORD got = 0;
            if (ReadFile(readHandle, buffer, limitedSize(size), &got, nullptr)) return {got, 0};
            const DWORD error = GetLastError();
            if (endOfStream(error)) return {0, 0};
            return {0, static_cast<int>(error)};
        }
        const int wait = deadline.remainingMs(polls < quickPolls ? quickPollMs : slowPollMs);
        if (wait == 0) return {0, ERROR_TIMEOUT};
        Sleep(static_cast<DWORD>(wait));
    }
}

ByteChannel::Transfer PipeChannel::write(const char* data, std::size_t size) {
    DWORD put = 0;
    if (!WriteFile(writeHandle, data, limitedSize(size), &put, nullptr)) {
        return {0, static_cast<int>(GetLastError())};
    }
    if (put == 0) return {0, ERROR_WRITE_FAULT};
    return {put, 0};
}
