#pragma once

#include <memory>
#include <string>

// The host's log file, opened for appending. It is opened only when it is a regular file (a
// pipe or a device there could block the host or hand the log to someone else), without
// waiting, and it is created readable and writable by the user only: in verbose mode it holds
// whole requests and signed documents.
class LogFile {
public:
    // Opens the file at path, creating it when missing; null when that fails or the path
    // names anything but a regular file.
    static std::unique_ptr<LogFile> open(const std::string& path);

    virtual ~LogFile() = default;
    // Appends the text; failures are not reported (logging never stops the host).
    virtual void write(const std::string& text) = 0;
};
