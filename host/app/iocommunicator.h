#pragma once

#include "framedcommunicator.h"
#include "standardstreams.h"

// Transport over the process's standard input (requests) and standard output (responses).
class IOCommunicator : public FramedCommunicator {
public:
    IOCommunicator();

protected:
    HostChannel& channel() const override { return streams; }
    bool inputPending(int timeoutMs) const override;
    void inputEnded() const override;

private:
    mutable StandardStreams streams;
};
