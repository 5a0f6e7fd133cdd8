#pragma once

#include "nativeprocess.h"
#include "platform/windows/uniquehandle.h"

// A process this module started, known by its process handle. Destroying the object closes
// the handle and leaves the process running.
class WindowsProcess : public NativeProcess {
public:
    WindowsProcess(UniqueHandle<handletraits::Kernel> process, DWORD id);

    // Asks the process object itself, not its exit code: a process that ended with the code
    // STILL_ACTIVE (259) has still ended.
    bool isRunning() override;
    void terminate() override;
    long processId() const override { return static_cast<long>(id); }

private:
    UniqueHandle<handletraits::Kernel> process;
    DWORD id;
};
