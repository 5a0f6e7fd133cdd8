#pragma once

#include <string>

// The host's side of a transport: one request frame in, one response frame out.
class ICommunicator {
public:
    virtual ~ICommunicator() = default;
    // Waits for the next request and returns its body; an empty string means there is
    // nothing more to serve (the peer went away, or the idle timeout expired).
    virtual std::string readMessage() const = 0;
    // Sends one response frame carrying the message.
    virtual void sendMessage(const std::string& message) const = 0;
};
