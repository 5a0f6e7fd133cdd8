// A byte channel over two handles of this process (its standard streams, or pipes), with
// blocking reads and writes.
#pragma once

#include <windows.h>

#include "bytechannel.h"

namespace tarn::wintest {

class HandleChannel : public ByteChannel {
public:
    HandleChannel(HANDLE input, HANDLE output) : input(input), output(output) {}
    // This program's standard input and output.
    static HandleChannel standardStreams();

    Transfer read(char* buffer, std::size_t size) override;
    Transfer write(const char* data, std::size_t size) override;

private:
    HANDLE input;
    HANDLE output;
};

}  // namespace tarn::wintest
