/*
 * Finds the folder of the loaded object that holds moduleDirectory: the plug-in library, or the
 * program it is linked into. The result is an absolute path without a trailing slash, or an empty
 * string when no folder can be found.
 */
#include "moduledirectory.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

const char* const hostExecutableName = "tarn-signing";

namespace {

std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink does not terminate the text, so its length bounds the copy; a failure gives an
    // empty string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string moduleDirectory() {
    // The object that holds this function: the plug-in library, or the program it is
    // linked into.
    Dl_info info{};
    std::string path;
    if (::dladdr(reinterpret_cast<void*>(&moduleDirectory), &info) != 0 &&
        info.dli_fname != nullptr) {
        path = info.dli_fname;
    }
    // A bare name without a slash says nothing about the folder, so the running program's own path
    // is used instead.
    if (path.empty() || path.find('/') == std::string::npos) path = executablePath();
    if (!path.empty() && path[0] != '/') path = currentDirectory() + "/" + path;
    const auto slash = path.rfind('/');
    // "/opt/p/lib.so" gives "/opt/p"; a file in the root, "/lib.so", gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
