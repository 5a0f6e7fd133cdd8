#pragma once

#include <sys/types.h>

#include <cstddef>

// write() on a pipe whose reader may have gone: the failure comes back as EPIPE and never
// raises SIGPIPE in the calling process. The signal is blocked for the calling thread during
// the write and a SIGPIPE the write raised is consumed, so nothing process-wide changes
// (safe inside a library loaded by another program). Retries on EINTR.
ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size);
