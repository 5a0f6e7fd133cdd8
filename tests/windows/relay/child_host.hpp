// A program started the way a parent that speaks frames over standard streams starts the
// signing host: its standard input and output are anonymous pipes of ours.
#pragma once

#include <string>
#include <vector>

#include "unique_handle.hpp"

namespace tarn::wintest {

struct ChildHost {
    KernelHandle process;
    KernelHandle input;   // our write end of its standard input
    KernelHandle output;  // our read end of its standard output
};

// Starts `program` with `arguments`; only its own pipe ends are inherited.
ChildHost startChildHost(const std::string& program, const std::vector<std::string>& arguments);

// Waits for the child to end and returns its exit status.
DWORD waitForExit(const ChildHost& child);

}  // namespace tarn::wintest
