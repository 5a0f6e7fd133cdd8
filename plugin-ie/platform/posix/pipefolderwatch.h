#pragma once

#include <string>

#include "pipewatch.h"
#include "platform/posix/filedescriptor.h"

// Watches the pipe folder (or, while that does not exist yet, the folder that will hold it)
// with inotify. Closing an inotify instance waits for the kernel to let go of its watches,
// some milliseconds, which is why the launcher keeps one for its whole life.
class PipeFolderWatch : public PipeWatch {
public:
    PipeFolderWatch();
    PipeFolderWatch(const PipeFolderWatch&) = delete;
    PipeFolderWatch& operator=(const PipeFolderWatch&) = delete;

    // Returns at once when the watch had to move to a folder that just appeared (what it
    // holds may be there already).
    void waitForChange(int timeoutMs) override;

private:
    // Watches the deepest of the folders on the way to the pipe folder that exists; true
    // when that is another folder than before.
    bool watchDeepestFolder();

    FileDescriptor events;
    int watch = -1;
    std::string watched;
};
