#pragma once

#include <windows.h>

#include "bytechannel.h"

// Reads, writes and the wait for input on a pipe or file handle, shared by the host's named
// pipes and its standard streams.
namespace handleio {

// True when bytes, the end of input or an error are waiting, so that a read does not block;
// waits at most timeoutMs for that. A pipe is asked how many bytes it holds (a failed question
// counts as waiting: the read reports what happened); any other kind of handle never makes a
// read wait long, so it counts as waiting at once.
bool waitForInput(HANDLE handle, int timeoutMs);
// A broken pipe (the writer closed its end) and a read of no bytes are the end of the stream.
ByteChannel::Transfer read(HANDLE handle, char* buffer, std::size_t size);
ByteChannel::Transfer write(HANDLE handle, const char* data, std::size_t size);

}  // namespace handleio
