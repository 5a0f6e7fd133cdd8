// The host's named pipes in the local pipe namespace. A pipe is used only when the process
// that serves it is the host this plug-in started: a pipe of the same name that another
// process serves is closed again at once and waited past, so a request never goes to a
// process the plug-in does not know.
#include "namedpipesnativecommunicator.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "pipechannel.h"
#include "pipename.h"
#include "platform/windows/uniquehandle.h"
#include "technicalexception.h"
#include "transporttexts.h"

namespace {

using Handle = UniqueHandle<handletraits::Kernel>;
using Clock = std::chrono::steady_clock;

bool hasEnded(const std::function<bool()>& hostRunning) {
    return hostRunning && !hostRunning();
}

bool servedBy(HANDLE pipe, long hostProcessId) {
    if (hostProcessId == 0) return true;
    ULONG server = 0;
    return GetNamedPipeServerProcessId(pipe, &server) && static_cast<long>(server) == hostProcessId;
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Opens one pipe as soon as the host has created it, waiting at most openTimeoutMs and no
// longer than the host runs. A pipe that is busy (another client holds it) is waited for in
// the same time.
Handle openPipe(const std::string& name, DWORD access, const char* failure,
                const std::function<bool()>& hostRunning, PipeWatch& watch, long hostProcessId) {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(NamedPipesNativeCommunicator::openTimeoutMs);
    for (;;) {
        Handle pipe(CreateFileA(name.c_str(), access, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD error = pipe ? ERROR_SUCCESS : GetLastError();
        if (pipe) {
            if (servedBy(pipe.get(), hostProcessId)) return pipe;
            // Another process serves this name; the host started for us cannot make its
            // pipe while that one exists, and ends.
            error = ERROR_FILE_NOT_FOUND;
        } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PIPE_BUSY) {
            throw TechnicalException(failure);
        }
        const int left = remainingMs(deadline);
        if (hasEnded(hostRunning) || left == 0) throw TechnicalException(failure);
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeA(name.c_str(),
                           static_cast<DWORD>(
                               std::min(left, NamedPipesNativeCommunicator::hostCheckIntervalMs)));
        } else {
            watch.waitForChange(std::min(left, NamedPipesNativeCommunicator::hostCheckIntervalMs));
        }
    }
}

}  // namespace

// Requests go into the host's input pipe, responses come from its output pipe.
struct NamedPipesNativeCommunicator::Pipes : PipeChannel {
    using PipeChannel::PipeChannel;

    Handle inputPipe;
    Handle outputPipe;
};

NamedPipesNativeCommunicator::NamedPipesNativeCommunicator(std::function<bool()> hostRunning,
                                                           PipeWatch* watch, long hostProcessId)
    : FramedNativeCommunicator(transporttexts::namedPipes),
      pipes(std::make_unique<Pipes>(answerDeadline())) {
    std::unique_ptr<PipeWatch> ownWatch;
    if (watch == nullptr) {
        ownWatch = PipeWatch::create();
        watch = ownWatch.get();
    }
    // The host creates its output pipe only once its input pipe is connected.
    pipes->inputPipe = openPipe(buildPipeName("input-pipe"), GENERIC_WRITE,
                                "Could not open input pipe of native signing process", hostRunning,
                                *watch, hostProcessId);
    pipes->outputPipe = openPipe(buildPipeName("output-pipe"), GENERIC_READ,
                                 "Could not open output pipe of native signing process",
                                 hostRunning, *watch, hostProcessId);
    pipes->setHandles(pipes->outputPipe.get(), pipes->inputPipe.get());
}

NamedPipesNativeCommunicator::~NamedPipesNativeCommunicator() {
    pipes->inputPipe.reset();
    pipes->outputPipe.reset();
}

ByteChannel& NamedPipesNativeCommunicator::channel() {
    return *pipes;
}
