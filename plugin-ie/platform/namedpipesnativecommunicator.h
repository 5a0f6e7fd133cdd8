#pragma once

#include <functional>
#include <memory>

#include "framednativecommunicator.h"
#include "pipewatch.h"

// Transport over the host's two named pipes: requests go into its input pipe, responses
// come from its output pipe.
class NamedPipesNativeCommunicator : public FramedNativeCommunicator {
public:
    // How long a freshly started host has to create each pipe.
    static constexpr int openTimeoutMs = 10000;
    // While waiting for a pipe, how often to ask whether the host still runs.
    static constexpr int hostCheckIntervalMs = 50;

    // Opens the input pipe, then the output pipe, each as soon as the host has created it
    // (waiting at most openTimeoutMs), and checks that they are the pipes a host of this user
    // created.
    // hostRunning, when given, tells whether the host that should serve them still runs:
    // waits end early once it has ended. watch, when given, wakes the waits for the pipes
    // (else the communicator makes its own). hostProcessId, when not 0, is the process that
    // must serve the pipes: pipes that another host serves are never opened. Throws
    // TechnicalException on failure.
    explicit NamedPipesNativeCommunicator(std::function<bool()> hostRunning = {},
                                          PipeWatch* watch = nullptr, long hostProcessId = 0);
    ~NamedPipesNativeCommunicator() override;
    NamedPipesNativeCommunicator(const NamedPipesNativeCommunicator&) = delete;
    NamedPipesNativeCommunicator& operator=(const NamedPipesNativeCommunicator&) = delete;

protected:
    ByteChannel& channel() override;

private:
    struct Pipes;
    std::unique_ptr<Pipes> pipes;
};
