#pragma once

#include <memory>

#include "framedcommunicator.h"

class HostPipes;

// The host's transport over its two named pipes: the parent writes requests into the input
// pipe and reads responses from the output pipe. The constructor returns once the parent
// has opened both pipes.
class NamedPipesCommunicator : public FramedCommunicator {
public:
    NamedPipesCommunicator();
    ~NamedPipesCommunicator() override;
    NamedPipesCommunicator(const NamedPipesCommunicator&) = delete;
    NamedPipesCommunicator& operator=(const NamedPipesCommunicator&) = delete;

protected:
    ByteChannel& channel() const override;
    bool inputPending(int timeoutMs) const override;
    void inputEnded() const override;

private:
    std::unique_ptr<HostPipes> pipes;
};
