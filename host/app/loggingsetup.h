#pragma once

#include <cstdint>
#include <string>

// The host's diagnostic log: the file in the user's profile folder, its line layout,
// the normal/verbose level switch and the size limit that keeps the file small.
class LoggingSetup {
public:
    static constexpr std::uint64_t normalSizeLimit = 18000;
    static constexpr std::uint64_t verboseSizeLimit = 594000;

    // Full path of the log file, or "" when the profile folder is unavailable.
    static std::string getLogFilePath();
    // Start-up: attaches the log file at INFO when a path exists; otherwise logs go nowhere.
    static void initialise();
    // Per request: verbose mode from the request's text (else the environment), the size
    // limit, and the root level.
    static void applyLoggingSettings(const std::string& verbose);

    static void configureFileLogging(const std::string& path);
    static void detachLogFile();
};
