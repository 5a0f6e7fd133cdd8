#pragma once

#include <chrono>
#include <string>

#include "answerdeadline.h"
#include "bytechannel.h"
#include "inativecommunicator.h"

// The frames of the plug-in's transports to the host. A transport supplies its byte channel
// and the texts of its failures; its reads give up once the answer deadline has passed.
class FramedNativeCommunicator : public INativeCommunicator {
public:
    struct Texts {
        const char* lengthRead;
        const char* bodyRead;
        const char* lengthWrite;
        const char* bodyWrite;
        const char* answerTimeout;
    };

    std::string readMessage() override;
    void sendMessage(const std::string& message) override;

    // How long readMessage waits for a whole answer (AnswerDeadline::defaultLimit unless set).
    void setAnswerTimeout(std::chrono::milliseconds limit) { deadline.setLimit(limit); }

protected:
    explicit FramedNativeCommunicator(const Texts& texts) : texts(texts) {}

    virtual ByteChannel& channel() = 0;
    // The deadline of the answer being read; a channel's read ends with a failure once it
    // has passed.
    const AnswerDeadline& answerDeadline() const { return deadline; }

private:
    Texts texts;
    AnswerDeadline deadline;
};
