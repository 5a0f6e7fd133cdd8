#pragma once

#include <memory>

#include "framedcommunicator.h"

class HostPipes;

// The host's transport over its two named pipes: the parent writes requests into the input
// pipe and reads responses from the output pipe. The constructor returns once the parent
// has opened both pipes, and fails when it has not opened each within connectTimeoutMs.
class NamedPipesCommunicator : public FramedCommunicator {
public:
    // A parent that started the host connects at once; this is ample for a slow one.
    static constexpr int connectTimeoutMs = 10000;

    NamedPipesCommunicator();
    ~NamedPipesCommunicator() override;
    NamedPipesCommunicator(const NamedPipesCommunicator&) = delete;
    NamedPipesCommunicator& operator=(const NamedPipesCommunicator&) = delete;

protected:
    HostChannel& channel() const override;
    bool inputPending(int timeoutMs) const override;
    void inputEnded() const override;

private:
    std::unique_ptr<HostPipes> pipes;
};
