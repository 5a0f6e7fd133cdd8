/*
 * Opens the two nested private folders that hold the host's FIFOs, and can create any that are
 * missing. openBoth opens the base folder from the working directory, then opens the pipe folder
 * relative to the base folder's descriptor, so the second lookup starts from a directory already
 * checked. Each open refuses symbolic links and non-directories. privateDirectoryProblem then
 * examines the open descriptor with fstat, so the checks apply to the directory actually opened.
 * Every failure returns an OpenResult with an errno value and a log text but no open folder.
 */
#include "platform/posix/pipefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace pipefolder {

namespace {

constexpr mode_t privateFolderMode = 0700;

int openDirectory(int parent, const std::string& path) {
    int fd;
    do {
        // O_NOFOLLOW makes a symbolic link in the last component fail with ELOOP, and O_DIRECTORY
        // makes a non-directory fail with ENOTDIR; only interrupted calls are retried.
        fd = ::openat(parent, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string systemText(int errorCode) {
    return std::strerror(errorCode);
}

// Opens (creating it when asked and missing) one folder and verifies it.
OpenResult openFolder(int parent, const std::string& path, const std::string& shownPath,
                      bool create) {
    OpenResult result;
    int fd = openDirectory(parent, path);
    // Only a missing folder is created, and only when create is set; EEXIST means the folder
    // appeared between the open and mkdirat, so the code goes on to the second open.
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(parent, path.c_str(), privateFolderMode) != 0 && errno != EEXIST) {
            result.errorCode = errno;
            result.detail = "Cannot create pipe folder " + shownPath + ": " + systemText(errno);
            return result;
        }
        fd = openDirectory(parent, path);
    }
    // errno still holds the failed open's error, or mkdirat's error when the second open was
    // reached after an EEXIST.
    if (fd < 0) {
        result.errorCode = errno;
        if (errno == ELOOP || errno == ENOTDIR) {
            result.detail = "Pipe folder " + shownPath + " refused: not a real directory";
        } else {
            result.detail = "Cannot open pipe folder " + shownPath + ": " + systemText(errno);
        }
        return result;
    }
    // Wrapping the descriptor before the check closes it on the refusal return.
    Folder folder(fd);
    const std::string problem = privateDirectoryProblem(fd);
    if (!problem.empty()) {
        // A refusal reports EACCES, which keeps it apart from the ENOENT a caller sees for a
        // folder that does not exist yet.
        result.errorCode = EACCES;
        result.detail = "Pipe folder " + shownPath + " refused: " + problem;
        return result;
    }
    result.folder = std::move(folder);
    return result;
}

OpenResult openBoth(bool create) {
    const std::string base = baseFolder();
    OpenResult baseResult = openFolder(AT_FDCWD, base, base, create);
    // The base folder's descriptor stays open in baseResult until the second openFolder has
    // returned, so the relative open has a valid parent.
    if (!baseResult.folder.isOpen()) return baseResult;
    return openFolder(baseResult.folder.get(), folderName, base + "/" + folderName, create);
}

bool isPrivateDirectoryPath(const std::string& path) {
    const Folder folder(openDirectory(AT_FDCWD, path));
    return folder.isOpen() && privateDirectoryProblem(folder.get()).empty();
}

}  // namespace

std::string baseFolder() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is set, absolute and itself private; otherwise the base
    // is keyed by the effective uid, e.g. uid 1000 gives /tmp/tarn-signing-1000.
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && isPrivateDirectoryPath(runtimeDir)) {
        return runtimeDir;
    }
    return "/tmp/tarn-signing-" + std::to_string(::geteuid());
}

std::string pipeFolder() {
    return baseFolder() + "/" + folderName;
}

std::string entryName(const std::string& pipeName) {
    // For example, "/run/user/1000/tarn-signing/input-pipe" gives "input-pipe"; a name with no
    // slash is returned whole.
    const auto slash = pipeName.rfind('/');
    return slash == std::string::npos ? pipeName : pipeName.substr(slash + 1);
}

OpenResult createAndOpen() {
    return openBoth(true);
}

OpenResult openExisting() {
    return openBoth(false);
}

std::string privateDirectoryProblem(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return "cannot be examined: " + systemText(errno);
    if (!S_ISDIR(info.st_mode)) return "not a directory";
    if (info.st_uid != ::geteuid()) {
        std::ostringstream text;
        text << "owned by user " << info.st_uid << ", not by user " << ::geteuid();
        return text.str();
    }
    // 077 masks the group and other bits: mode 0750 fails and is reported as "mode 0750", while
    // 0700 passes.
    if ((info.st_mode & 077) != 0) {
        std::ostringstream text;
        text << "mode 0" << std::oct << (info.st_mode & 07777)
             << " gives access to group or others";
        return text.str();
    }
    return std::string();
}

}  // namespace pipefolder
