#pragma once

#include "bytechannel.h"

// This program's standard input (reads) and standard output (writes): the browser's end of
// native messaging. A write to a browser that has gone fails instead of ending the program.
class StdioChannel : public ByteChannel {
public:
    Transfer read(char* buffer, std::size_t size) override;
    Transfer write(const char* data, std::size_t size) override;
};
