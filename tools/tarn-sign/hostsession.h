#pragma once

#include <string>

#include "commandline.h"
#include "nativeprocesslauncher.h"

// One conversation with the signing host, through the plug-in's launcher and transports:
// the host is started on first use and ends when the session's transport closes.
class HostSession {
public:
    HostSession(const std::string& hostPath, CommandLine::Transport transport);

    // Sends one request and returns the host's response text. A failure ends the host and
    // leaves as a BaseException (code 100 for the launcher's and transports' failures).
    std::string exchange(const std::string& request);

private:
    NativeProcessLauncher launcher;
};
