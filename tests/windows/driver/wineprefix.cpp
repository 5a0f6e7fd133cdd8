/*
 * Locates the Wine prefix the Windows tests run in and starts Windows programs inside it.
 * fromEnvironment checks TARN_WINE_PREFIX once per process and caches the prefix. environment
 * builds the variables each run gets. run puts the program before its arguments, starts wine
 * through runProgram with that environment, and strips carriage returns from both output streams.
 * windowsPath and profileFolder map Linux paths to the paths the Windows side sees.
 */
#include "wineprefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace {

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // Without PATH, the fixed fallback "/usr/bin:/bin" is searched.
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        // Empty PATH entries are skipped rather than read as the current folder, and the first
        // executable candidate wins.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    throw std::runtime_error(program + " not found on PATH");
}

}  // namespace

const WinePrefix& WinePrefix::fromEnvironment() {
    // The lambda runs on the first successful call only. If it throws, the static stays
    // uninitialized and the next call tries again.
    static const WinePrefix prefix = [] {
        const char* folder = std::getenv("TARN_WINE_PREFIX");
        if (folder == nullptr || *folder == '\0') {
            throw std::runtime_error(
                "TARN_WINE_PREFIX is not set: make one with tests/windows/make-wine-prefix");
        }
        return WinePrefix(folder);
    }();
    return prefix;
}

WinePrefix::WinePrefix(std::string folder) : folder_(std::move(folder)) {
    // A folder counts as a prefix only when it holds system.reg.
    if (!std::filesystem::exists(folder_ + "/system.reg")) {
        throw std::runtime_error(folder_ + " is not a Wine prefix");
    }
}

std::map<std::string, std::string> WinePrefix::environment(
    const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> environment = {
        {"WINEPREFIX", folder_},
        {"WINEARCH", "win32"},
        {"WINEDEBUG", "-all"},
        {"WINEDLLOVERRIDES", "mscoree,mshtml="},
    };
    // PATH and HOME are copied from this process when set. The extra variables are applied last,
    // so they override any of these, including the Wine ones.
    for (const char* name : {"PATH", "HOME"}) {
        if (const char* value = std::getenv(name)) environment[name] = value;
    }
    for (const auto& [name, value] : extra) environment[name] = value;
    return environment;
}

const std::string& WinePrefix::wineProgram() {
    // Looked up once per process; a missing wine throws on the first call.
    static const std::string wine = onPath("wine");
    return wine;
}

std::string WinePrefix::windowsPath(const std::string& linuxPath) {
    std::string path = "Z:" + std::filesystem::absolute(linuxPath).lexically_normal().string();
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string WinePrefix::profileFolder() const {
    const passwd* user = getpwuid(getuid());
    if (user == nullptr)
        throw std::runtime_error("no user name for uid " + std::to_string(getuid()));
    // The folder is named after the Linux user of the real uid running the tests.
    return folder_ + "/drive_c/users/" + user->pw_name;
}

ProgramRun WinePrefix::run(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& extraEnvironment,
                           const std::string& input, int timeoutMs) const {
    std::vector<std::string> wineArguments{program};
    wineArguments.insert(wineArguments.end(), arguments.begin(), arguments.end());
    ProgramRun run =
        runProgram(wineProgram(), wineArguments, environment(extraEnvironment), input, timeoutMs);
    // Windows programs end their lines with CR LF.
    for (std::string* text : {&run.out, &run.err}) {
        std::string plain;
        for (char c : *text) {
            // Every CR is dropped, not only those before LF, so CR LF becomes LF and a lone CR
            // disappears too.
            if (c != '\r') plain += c;
        }
        *text = plain;
    }
    return run;
}
