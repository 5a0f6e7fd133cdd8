/*
 * Waits with inotify for changes on the way to the pipe folder. It watches the deepest existing
 * folder of three: the pipe folder, its base folder and the base's parent. Each waitForChange
 * first moves the watch deeper if a folder has appeared, and only then polls. Without an inotify
 * instance or a watch, it falls back to short sleeps.
 */
#include "pipefolderwatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/posix/pipefolder.h"

namespace {

// Entries created or moved in, and attribute changes, wake a waiter. IN_DELETE_SELF wakes it when
// the watched folder itself goes, so the next call picks a shallower folder.
constexpr std::uint32_t changes = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/a/b" gives "/a"; "/a" and a path without a slash give "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<PipeWatch> PipeWatch::create() {
    return std::make_unique<PipeFolderWatch>();
}

PipeFolderWatch::PipeFolderWatch() : events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watchDeepestFolder();
}

bool PipeFolderWatch::watchDeepestFolder() {
    if (!events.isOpen()) return false;
    const std::string base = pipefolder::baseFolder();
    for (const std::string& folder : {pipefolder::pipeFolder(), base, parentOf(base)}) {
        if (!isDirectory(folder)) continue;
        if (folder == watched) return false;
        if (watch >= 0) ::inotify_rm_watch(events.get(), watch);
        watch = ::inotify_add_watch(events.get(), folder.c_str(), changes);
        watched = watch >= 0 ? folder : std::string();
        return true;
    }
    return false;
}

void PipeFolderWatch::waitForChange(int timeoutMs) {
    if (watchDeepestFolder()) return;
    if (watch < 0) {
        // Without a watch, look again after a short while.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 10 ? timeoutMs : 10));
        return;
    }
    pollfd entry{events.get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        // The instance is non-blocking, so this loop drains every queued event and stops once the
        // queue is empty. Events left in the queue would make the next poll return at once.
        alignas(inotify_event) char buffer[4096];
        while (::read(events.get(), buffer, sizeof buffer) > 0) {
        }
    }
}
