#include "windowsprocess.h"

#include <utility>

namespace {

// Ending a process is asynchronous; it is gone long before this.
constexpr DWORD terminationWaitMs = 10000;

}  // namespace

WindowsProcess::WindowsProcess(UniqueHandle<handletraits::Kernel> process, DWORD id)
    : process(std::move(process)), id(id) {}

bool WindowsProcess::isRunning() {
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void WindowsProcess::terminate() {
    if (!isRunning()) return;
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), terminationWaitMs);
}
