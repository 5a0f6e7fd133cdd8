#pragma once

#include "hostchannel.h"

// The process's standard input (requests) and standard output (responses) as one channel of
// raw bytes. Constructing it switches both streams to untranslated (binary) mode where the
// platform has such a mode.
class StandardStreams : public HostChannel {
public:
    StandardStreams();

    // True when bytes, the end of input or an error are waiting on standard input; waits at
    // most timeoutMs milliseconds for that.
    bool inputPending(int timeoutMs);

    Transfer read(char* buffer, std::size_t size) override;
    Transfer write(const char* data, std::size_t size) override;
    void setDeadline(Deadline newDeadline) override { deadline = newDeadline; }

private:
    Deadline deadline = Deadline::max();
};
