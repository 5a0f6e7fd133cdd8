#pragma once

#include <chrono>

#include "bytechannel.h"

// A byte channel of the host whose waits end: a read or a write that would still be waiting
// at the deadline fails with the system's timeout code instead.
class HostChannel : public ByteChannel {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // The deadline of the reads and writes that follow; the default is none.
    virtual void setDeadline(Deadline deadline) = 0;
};
