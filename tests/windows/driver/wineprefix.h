#pragma once

#include <map>
#include <string>
#include <vector>

#include "programrun.h"

// A 32-bit Wine prefix made by tests/windows/make-wine-prefix, in which the Windows programs
// of a test run. Programs started through it see the prefix's registry (its "MY" store among
// it) and the Linux file system as drive Z:.
class WinePrefix {
public:
    // The prefix named by TARN_WINE_PREFIX; throws when it is not set or not a prefix.
    static const WinePrefix& fromEnvironment();

    explicit WinePrefix(std::string folder);

    const std::string& folder() const { return folder_; }
    // The environment a Windows program of this prefix runs with: the prefix, quiet Wine, no
    // display, PATH and HOME kept; plus the extra variables given.
    std::map<std::string, std::string> environment(
        const std::map<std::string, std::string>& extra = {}) const;
    // The wine program to start Windows programs with (found on PATH).
    static const std::string& wineProgram();
    // The Windows path of a Linux path, through drive Z:.
    static std::string windowsPath(const std::string& linuxPath);
    // The user's profile folder (the shell's CSIDL_PROFILE) as a Linux path.
    std::string profileFolder() const;

    // Runs a Windows program to its end.
    ProgramRun run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& extraEnvironment = {},
                   const std::string& input = "", int timeoutMs = 120000) const;

private:
    std::string folder_;
};
