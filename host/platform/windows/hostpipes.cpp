// The host's named pipes in the local pipe namespace, one instance each, so that only one
// host per user name serves them. Both carry the security of PipeSecurity.
#include "hostpipes.h"

#include "handleio.h"
#include "pipesecurity.h"
#include "platform/windows/uniquehandle.h"

namespace {

constexpr DWORD pipeBufferSize = 4096;

UniqueHandle<handletraits::ServerPipe> createPipe(const std::string& name, DWORD direction,
                                                  PipeSecurity& security) {
    // Byte type, byte read mode, blocking; one instance; the system's default time-out.
    UniqueHandle<handletraits::ServerPipe> pipe(
        CreateNamedPipeA(name.c_str(), direction, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                         1, pipeBufferSize, pipeBufferSize, 0, security.attributes()));
    if (!pipe) throw PipeError(static_cast<int>(GetLastError()), "");
    return pipe;
}

// Waits for the parent; one that connected before the wait began is welcome too.
void connectPipe(HANDLE pipe) {
    if (ConnectNamedPipe(pipe, nullptr)) return;
    const DWORD error = GetLastError();
    if (error != ERROR_PIPE_CONNECTED) throw PipeError(static_cast<int>(error), "");
}

}  // namespace

struct HostPipes::State {
    std::string inputName;
    std::string outputName;
    PipeSecurity security;
    UniqueHandle<handletraits::ServerPipe> input;
    UniqueHandle<handletraits::ServerPipe> output;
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

void HostPipes::connectInputPipe() {
    connectPipe(state->input.get());
}

void HostPipes::createOutputPipe() {
    state->output = createPipe(state->outputName, PIPE_ACCESS_OUTBOUND, state->security);
}

void HostPipes::connectOutputPipe() {
    connectPipe(state->output.get());
}

bool HostPipes::waitForInput(int timeoutMs) {
    return handleio::waitForInput(state->input.get(), timeoutMs);
}

ByteChannel::Transfer HostPipes::read(char* buffer, std::size_t size) {
    return handleio::read(state->input.get(), buffer, size);
}

ByteChannel::Transfer HostPipes::write(const char* data, std::size_t size) {
    return handleio::write(state->output.get(), data, size);
}
