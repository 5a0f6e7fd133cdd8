#pragma once

#include <log4cplus/logger.h>

#include <string>

#include "hostchannel.h"
#include "icommunicator.h"

// What the host's transports share: the idle wait for the next request, the frames over the
// transport's byte channel, the request size limit, and the log lines and failures of both
// directions. A transport supplies its channel, the wait for input and its texts. Every wait
// ends: a frame that has begun must be read, and an answer written, within the idle timeout.
class FramedCommunicator : public ICommunicator {
public:
    std::string readMessage() const override;
    // A failed write throws ResponseWriteException: the channel is broken, so nothing more
    // may be sent over it.
    void sendMessage(const std::string& message) const override;

protected:
    // outputName names where responses go, for failure texts ("output pipe").
    FramedCommunicator(log4cplus::Logger& logger, const char* outputName);

    virtual HostChannel& channel() const = 0;
    // True when bytes, the end of input or an error are waiting; waits at most timeoutMs.
    virtual bool inputPending(int timeoutMs) const = 0;
    // The parent closed its end between frames: logs it (and lets the parent go).
    virtual void inputEnded() const = 0;

private:
    bool awaitRequest() const;

    log4cplus::Logger& log;
    std::string outputName;
};
