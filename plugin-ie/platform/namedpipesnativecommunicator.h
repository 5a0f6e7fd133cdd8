#pragma once

#include <functional>
#include <memory>

#include "framednativecommunicator.h"

// Transport over the host's two named pipes: requests go into its input pipe, responses
// come from its output pipe.
class NamedPipesNativeCommunicator : public FramedNativeCommunicator {
public:
    static constexpr int openAttempts = 1000;
    static constexpr int openRetryDelayMs = 10;

    // Opens the input pipe, then the output pipe, each with up to openAttempts attempts
    // openRetryDelayMs apart, and checks that they are the pipes a host of this user created.
    // hostRunning, when given, tells whether the host that should serve them still runs:
    // waits end early once it has ended. Throws TechnicalException on failure.
    explicit NamedPipesNativeCommunicator(std::function<bool()> hostRunning = {});
    ~NamedPipesNativeCommunicator() override;
    NamedPipesNativeCommunicator(const NamedPipesNativeCommunicator&) = delete;
    NamedPipesNativeCommunicator& operator=(const NamedPipesNativeCommunicator&) = delete;

protected:
    ByteChannel& channel() override;

private:
    struct Pipes;
    std::unique_ptr<Pipes> pipes;
};
