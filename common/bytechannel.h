#pragma once

#include <cstddef>

// One end of a byte stream between the host and its parent (a pipe, a named pipe, a standard
// stream). Transports supply it; the frame codec moves frames over it.
class ByteChannel {
public:
    // The outcome of one read or write: the bytes moved, and the system's error code when the
    // operation failed (0 otherwise).
    struct Transfer {
        std::size_t count = 0;
        int errorCode = 0;
    };

    virtual ~ByteChannel() = default;

    // Reads at least one and at most size bytes, waiting for them. A count of 0 is the end of
    // the stream when errorCode is 0, and a failure otherwise.
    virtual Transfer read(char* buffer, std::size_t size) = 0;
    // Writes at least one and at most size bytes. A count of 0 is a failure.
    virtual Transfer write(const char* data, std::size_t size) = 0;
};
