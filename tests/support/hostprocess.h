#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framestream.h"

using framestream::encodeFrame;

// The real host binary started as a child with pipes on its standard input and output,
// as a parent process would start it. Standard error goes to a file of the test's.
class HostProcess {
public:
    struct Options {
        std::vector<std::string> arguments;              // after the program name
        std::map<std::string, std::string> environment;  // the whole environment of the child
        std::string executable;                          // default: the built tarn-signing
        bool standardErrorOnOutput = false;              // join standard error to standard output
        bool newSession = false;  // a session of its own: no controlling terminal
    };

    explicit HostProcess(const Options& options);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Sends raw bytes to the child's standard input; false when the pipe is broken.
    bool sendRaw(const std::string& bytes);
    bool sendFrame(const std::string& body) { return sendRaw(encodeFrame(body)); }
    // Reads one response frame; none when the output ended or the wait ran out first.
    std::optional<std::string> receiveFrame(int timeoutMs = 30000);
    // Everything the child wrote to standard output until it closed it.
    std::string readAllOutput(int timeoutMs = 30000);
    void closeInput();
    // Stops reading responses: the host's next write fails.
    void closeOutput();
    // Exit status, or none when the child did not end in time (or ended by a signal: -signal).
    std::optional<int> waitExit(int timeoutMs = 30000);
    void kill();
    pid_t pid() const { return child; }

    // Convenience: one request frame and its response.
    std::optional<std::string> request(const std::string& body, int timeoutMs = 30000);

private:
    pid_t child = -1;
    int input = -1;   // our write end of the child's standard input
    int output = -1;  // our read end of the child's standard output
    std::optional<int> status;
};

// An environment for a host run: HOME pointed at the given folder, PATH kept.
std::map<std::string, std::string> hostEnvironment(const std::string& home);
