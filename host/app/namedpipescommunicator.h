#pragma once

#include <memory>
#include <string>

#include "icommunicator.h"

class HostPipes;

// The host's transport over its two named pipes: the parent writes requests into the input
// pipe and reads responses from the output pipe. The constructor returns once the parent
// has opened both pipes.
class NamedPipesCommunicator : public ICommunicator {
public:
    NamedPipesCommunicator();
    ~NamedPipesCommunicator() override;
    NamedPipesCommunicator(const NamedPipesCommunicator&) = delete;
    NamedPipesCommunicator& operator=(const NamedPipesCommunicator&) = delete;

    std::string readMessage() const override;
    void sendMessage(const std::string& message) const override;

private:
    std::unique_ptr<HostPipes> pipes;
};
