#pragma once

#include <string>

// The plug-in's side of a transport to the signing host: one request frame out, one
// response frame in. Failures are TechnicalExceptions.
class INativeCommunicator {
public:
    virtual ~INativeCommunicator() = default;
    // Reads the next response frame and returns its body.
    virtual std::string readMessage() = 0;
    // Sends the request as one frame.
    virtual void sendMessage(const std::string& message) = 0;
};
