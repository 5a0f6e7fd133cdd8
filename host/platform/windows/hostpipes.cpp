// The host's named pipes in the local pipe namespace, one instance each, so that only one
// host per user name serves them. Both carry the security of PipeSecurity. They are in
// non-blocking mode, so that every wait on them (for the parent, for bytes, for room) ends.
// They are closed without being disconnected first: disconnecting a pipe throws away what the
// parent has not read yet, and the host's last answer may be among it.
#include "hostpipes.h"

#include <chrono>

#include "handleio.h"
#include "pipesecurity.h"
#include "platform/windows/uniquehandle.h"

namespace {

constexpr DWORD pipeBufferSize = 4096;
constexpr DWORD connectPollIntervalMs = 10;

UniqueHandle<handletraits::Kernel> createPipe(const std::string& name, DWORD direction,
                                              PipeSecurity& security) {
    // Byte type, byte read mode, non-blocking; one instance; the system's default time-out.
    UniqueHandle<handletraits::Kernel> pipe(
        CreateNamedPipeA(name.c_str(), direction, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT,
                         1, pipeBufferSize, pipeBufferSize, 0, security.attributes()));
    if (!pipe) throw PipeError(static_cast<int>(GetLastError()), "");
    return pipe;
}

// Waits for the parent, at most timeoutMs; one that connected before the wait began is welcome
// too, as is one that has already closed its end again (its first read tells).
void connectPipe(HANDLE pipe, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ConnectNamedPipe(pipe, nullptr)) return;
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) return;
        if (error != ERROR_PIPE_LISTENING) throw PipeError(static_cast<int>(error), "");
        if (std::chrono::steady_clock::now() >= deadline) throw PipeError(ERROR_TIMEOUT, "");
        Sleep(connectPollIntervalMs);
    }
}

}  // namespace

struct HostPipes::State {
    std::string inputName;
    std::string outputName;
    PipeSecurity security;
    UniqueHandle<handletraits::Kernel> input;
    UniqueHandle<handletraits::Kernel> output;
    Deadline deadline = Deadline::max();
};

HostPipes::HostPipes(const std::string& inputName, const std::string& outputName)
    : state(std::make_unique<State>()) {
    state->inputName = inputName;
    state->outputName = outputName;
}

HostPipes::~HostPipes() {
    state->input.reset();
    state->output.reset();
}

void HostPipes::createInputPipe() {
    state->input = createPipe(state->inputName, PIPE_ACCESS_INBOUND, state->security);
}

void HostPipes::connectInputPipe(int timeoutMs) {
    connectPipe(state->input.get(), timeoutMs);
}

void HostPipes::createOutputPipe() {
    state->output = createPipe(state->outputName, PIPE_ACCESS_OUTBOUND, state->security);
}

void HostPipes::connectOutputPipe(int timeoutMs) {
    connectPipe(state->output.get(), timeoutMs);
}

bool HostPipes::waitForInput(int timeoutMs) {
    return handleio::waitForInput(state->input.get(), timeoutMs);
}

void HostPipes::setDeadline(Deadline deadline) {
    state->deadline = deadline;
}

ByteChannel::Transfer HostPipes::read(char* buffer, std::size_t size) {
    return handleio::read(state->input.get(), buffer, size, state->deadline);
}

ByteChannel::Transfer HostPipes::write(const char* data, std::size_t size) {
    return handleio::write(state->output.get(), data, size, state->deadline);
}
