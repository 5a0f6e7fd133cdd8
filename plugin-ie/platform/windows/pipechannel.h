#pragma once

#include <windows.h>

#include "answerdeadline.h"
#include "bytechannel.h"

// The byte channel of the plug-in's transports on Windows: reads from one pipe handle, writes
// to another. A read waits for bytes, the end of the stream (the host closed its end or
// ended) or the answer's deadline, whichever comes first; a write blocks until the host has
// taken the bytes or has gone away.
class PipeChannel : public ByteChannel {
public:
    explicit PipeChannel(const AnswerDeadline& deadline) : deadline(deadline) {}

    void setHandles(HANDLE readFrom, HANDLE writeTo) {
        readHandle = readFrom;
        writeHandle = writeTo;
    }

    Transfer read(char* buffer, std::size_t size) override;
    Transfer write(const char* data, std::size_t size) override;

private:
    const AnswerDeadline& deadline;
    HANDLE readHandle = INVALID_HANDLE_VALUE;
    HANDLE writeHandle = INVALID_HANDLE_VALUE;
};
