// stalling-host: stands in for the signing host where a test needs a host that takes a request
// and never answers it. Started as the plug-in starts the host (with "/np" it serves the host's
// named pipes, otherwise it reads its standard input), it reads one request frame, then creates
// the file named by TARN_STALL_MARKER, so the test knows the request arrived, and waits until
// it is ended.
// With "squat" it instead takes the host's input pipe name for itself, as a process that is not
// the host might, and keeps it until its standard input ends.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "framecodec.h"
#include "handle_channel.hpp"
#include "pipename.h"
#include "unique_handle.hpp"

namespace {

using tarn::wintest::HandleChannel;
using tarn::wintest::KernelHandle;

KernelHandle servePipe(const std::string& name, DWORD direction) {
    KernelHandle pipe(CreateNamedPipeA(name.c_str(), direction, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                       4096, 0, nullptr));
    if (!pipe) std::exit(3);
    if (!ConnectNamedPipe(pipe.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
        std::exit(3);
    return pipe;
}

void markRequestArrived() {
    const char* marker = std::getenv("TARN_STALL_MARKER");
    if (marker == nullptr) return;
    KernelHandle file(CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

int squat() {
    KernelHandle pipe(CreateNamedPipeA(buildPipeName("input-pipe").c_str(), PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    if (!pipe) return 3;
    char byte;
    HandleChannel standardInput = HandleChannel::standardStreams();
    while (standardInput.read(&byte, 1).count > 0) {
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "squat") return squat();
    KernelHandle input;
    KernelHandle output;
    HandleChannel channel = HandleChannel::standardStreams();
    if (argc > 1 && std::string(argv[1]) == "/np") {
        input = servePipe(buildPipeName("input-pipe"), PIPE_ACCESS_INBOUND);
        output = servePipe(buildPipeName("output-pipe"), PIPE_ACCESS_OUTBOUND);
        channel = HandleChannel(input.get(), output.get());
    }
    if (FrameCodec::readFrame(channel).status != FrameCodec::ReadStatus::complete) return 4;
    markRequestArrived();
    Sleep(INFINITE);
    return 0;
}
