#include "pipefolderlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/filedescriptor.h"
#include "platform/posix/pipefolder.h"

namespace pipefolderlock {

namespace {

// The text /proc/locks gives a file: major and minor device number in hexadecimal, then the
// inode number ("fd:01:1234567").
std::string fileKey(const struct stat& info) {
    std::ostringstream key;
    key << std::hex << major(info.st_dev) << ':' << minor(info.st_dev) << ':' << std::dec
        << info.st_ino;
    return key.str();
}

bool sameDevice(const std::string& listed, const std::string& wanted) {
    // Device numbers are written with at least two digits ("08:01"), ours without padding.
    auto normalise = [](const std::string& key) {
        std::istringstream in(key);
        std::string major, minor, inode;
        std::getline(in, major, ':');
        std::getline(in, minor, ':');
        std::getline(in, inode);
        auto strip = [](std::string part) {
            const auto first = part.find_first_not_of('0');
            return first == std::string::npos ? std::string("0") : part.substr(first);
        };
        return strip(major) + ':' + strip(minor) + ':' + inode;
    };
    return normalise(listed) == normalise(wanted);
}

}  // namespace

long holder(int folder) {
    const FileDescriptor lock(
        ::openat(folder, pipefolder::lockFileName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!lock.isOpen() || ::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    const std::string wanted = fileKey(info);

    // "1: FLOCK  ADVISORY  WRITE 4711 fd:01:1234567 0 EOF"; waiters are listed with "->".
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        if (kind != "FLOCK" || access != "WRITE" || !sameDevice(file, wanted)) continue;
        try {
            return std::stol(pid);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

}  // namespace pipefolderlock
