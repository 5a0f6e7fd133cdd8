#pragma once

#include <string>

#include "bytechannel.h"
#include "inativecommunicator.h"

// The frames of the plug-in's transports to the host. A transport supplies its byte channel
// and the texts of its failures.
class FramedNativeCommunicator : public INativeCommunicator {
public:
    struct Texts {
        const char* lengthRead;
        const char* bodyRead;
        const char* lengthWrite;
        const char* bodyWrite;
    };

    std::string readMessage() override;
    void sendMessage(const std::string& message) override;

protected:
    explicit FramedNativeCommunicator(const Texts& texts) : texts(texts) {}

    virtual ByteChannel& channel() = 0;

private:
    Texts texts;
};
