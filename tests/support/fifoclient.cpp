/*
 * Opens the host's input pipe for writing and then its output pipe for reading, both under one
 * shared deadline. Raw bytes or length-prefixed frames go to the input, while frames or end of
 * stream are read from the output through framestream. Only the input is switched back to
 * blocking, so reads on the output rely on framestream's poll loops. A descriptor of -1 marks a
 * pipe as unopened or closed.
 */
#include "fifoclient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "framestream.h"
#include "hostprocess.h"

namespace {

using Clock = std::chrono::steady_clock;
using framestream::remainingMs;

// Non-blocking opens: a write open succeeds once the host holds the read end.
int openWhenReady(const std::string& path, int flags, Clock::time_point deadline) {
    // ENOENT means the pipe does not exist yet, and ENXIO that a non-blocking write open found no
    // reader. Both are retried every 5 ms until the deadline.
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENOENT && errno != ENXIO && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

FifoClient::FifoClient(const std::string& folder, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    input = openWhenReady(folder + "/input-pipe", O_WRONLY, deadline);
    // If the input never opens, the output is not tried and connected() stays false.
    if (input < 0) return;
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) & ~O_NONBLOCK);
    output = openWhenReady(folder + "/output-pipe", O_RDONLY, deadline);
}

FifoClient::~FifoClient() {
    closeInput();
    if (output >= 0) ::close(output);
}

bool FifoClient::sendRaw(const std::string& bytes) {
    // A host that has gone away must fail the write, not end the test with SIGPIPE.
    static const bool ignoringSigpipe = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignoringSigpipe;
    std::size_t total = 0;
    // Loops over partial writes. Any failure other than EINTR, such as EPIPE once SIGPIPE is
    // ignored, returns false.
    while (total < bytes.size()) {
        const ssize_t put = ::write(input, bytes.data() + total, bytes.size() - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        total += static_cast<std::size_t>(put);
    }
    return true;
}

bool FifoClient::sendFrame(const std::string& body) {
    return sendRaw(encodeFrame(body));
}

std::optional<std::string> FifoClient::receiveFrame(int timeoutMs) {
    return framestream::readFrame(output, timeoutMs);
}

// Only a read of 0 bytes, which is end of stream, counts as ending. A timeout, an error or any
// byte that arrives returns false.
bool FifoClient::outputEnds(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{output, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char byte;
        const ssize_t got = ::read(output, &byte, 1);
        if (got == 0) return true;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return false;
        return false;  // bytes the host should not have sent
    }
}

void FifoClient::closeInput() {
    // Setting -1 makes a repeated close, or the destructor after this, do nothing.
    if (input >= 0) ::close(input);
    input = -1;
}

void FifoClient::closeOutput() {
    if (output >= 0) ::close(output);
    output = -1;
}
