#include "standardstreams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "handleio.h"

StandardStreams::StandardStreams() {
    // No newline translation and no end-of-file character: frames pass byte for byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    // Pipes from the parent in non-blocking mode, so that reads and writes end at their
    // deadline; anything else is used as it is.
    handleio::makeNonBlocking(GetStdHandle(STD_INPUT_HANDLE));
    handleio::makeNonBlocking(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool StandardStreams::inputPending(int timeoutMs) {
    return handleio::waitForInput(GetStdHandle(STD_INPUT_HANDLE), timeoutMs);
}

ByteChannel::Transfer StandardStreams::read(char* buffer, std::size_t size) {
    return handleio::read(GetStdHandle(STD_INPUT_HANDLE), buffer, size, deadline);
}

ByteChannel::Transfer StandardStreams::write(const char* data, std::size_t size) {
    return handleio::write(GetStdHandle(STD_OUTPUT_HANDLE), data, size, deadline);
}
