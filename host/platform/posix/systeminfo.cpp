/*
 * Answers questions about the Linux machine and the running process from /etc/os-release, uname,
 * /proc/self/exe, the environment, the password database, the system clock and stat. The functions
 * share no state and can be called in any order; each reports failure in its own way, by throwing
 * TechnicalException, returning an empty string or none, or returning false.
 */
#include "systeminfo.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "technicalexception.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t epochDifferenceSeconds = 11644473600LL;

// Value of KEY in /etc/os-release: unquoted, with shell-style escapes removed.
std::string osReleaseValue(const std::string& key) {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        // Comparing the key with its "=" means a longer key that merely starts with KEY is
        // skipped; a missing file ends the loop at once and gives "".
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        std::string value = line.substr(key.size() + 1);
        // Quotes are stripped only when both ends carry the same quote character, so "abc" gives
        // abc but "abc' stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it is kept as is: a\"b gives a"b, and
            // a lone backslash at the very end stays.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        return unescaped;
    }
    return std::string();
}

}  // namespace

namespace systeminfo {

std::string osVersion() {
    const std::string prettyName = osReleaseValue("PRETTY_NAME");
    if (!prettyName.empty()) return prettyName;
    utsname names{};
    // uname is used only when os-release gives no PRETTY_NAME; a release of 6.1.0 then gives
    // "Linux 6.1.0".
    if (uname(&names) != 0) throw TechnicalException("Failed to get OS version info");
    return std::string("Linux ") + names.release;
}

std::string osType() {
    utsname names{};
    if (uname(&names) != 0) return std::string();
    const std::string machine = names.machine;
    if (machine == "x86_64" || machine == "amd64") return "x64";
    // Matches four-character names of the form i?86, so i386 and i686 both give "x86".
    if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0) return "x86";
    return machine;
}

std::string installLocation() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink does not add a NUL, and a result that fills the whole 4096-byte buffer may have
    // been cut short, so it is refused too.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        throw TechnicalException("Failed to get install location");
    }
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) throw TechnicalException("Failed to get install location");
    // An executable directly under the root folder gives "/" rather than an empty folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string profileFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and the password database entry for the real user id is used
    // instead.
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // A trailing slash on the folder is not doubled: "/a/" and "x" give "/a/x".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::int64_t currentFileTime() {
    const auto sinceUnixEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    // Microseconds since 1970 are moved to the 1601 epoch and scaled to 100-nanosecond ticks: at
    // the Unix epoch the result is 11644473600 × 10^7 = 116444736000000000.
    return (sinceUnixEpoch + epochDifferenceSeconds * 1000000LL) * 10;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so the size is that of the file they point to.
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

}  // namespace systeminfo
