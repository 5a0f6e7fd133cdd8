#pragma once

#include <windows.h>

#include "hostchannel.h"

// Reads, writes and the waits for them on the host's pipes (named pipes and standard
// streams). A pipe in non-blocking mode returns at once from every read and write, so the
// waits for its bytes and for room in it are polls that end at a deadline; a handle that
// cannot be made non-blocking (a file, or a pipe of another kind) is read and written as it is.
namespace handleio {

using Deadline = HostChannel::Deadline;

// Puts a pipe into non-blocking byte mode; false when the handle is not such a pipe.
bool makeNonBlocking(HANDLE handle);
// True when bytes, the end of input or an error are waiting, so that a read does not block;
// waits at most timeoutMs for that. A pipe is asked how many bytes it holds (a failed question
// counts as waiting: the read reports what happened); any other kind of handle counts as
// waiting at once.
bool waitForInput(HANDLE handle, int timeoutMs);
// Reads at least one byte, waiting until the deadline (then ERROR_TIMEOUT). A broken pipe (the
// writer closed its end) and a read of no bytes are the end of the stream.
ByteChannel::Transfer read(HANDLE handle, char* buffer, std::size_t size, Deadline deadline);
// Writes at least one byte, waiting for room until the deadline (then ERROR_TIMEOUT).
ByteChannel::Transfer write(HANDLE handle, const char* data, std::size_t size, Deadline deadline);

}  // namespace handleio
