// The parent's ends of the signing host's named pipes.
#pragma once

#include <string>

#include "unique_handle.hpp"

namespace tarn::wintest {

struct HostPipesClient {
    KernelHandle input;   // requests go in here
    KernelHandle output;  // responses come out here
};

// Opens the host's pipes as a parent does: the input pipe (for writing), then the output pipe
// (for reading), each as soon as the host has made it. Throws when one does not appear
// within timeoutMs.
HostPipesClient openHostPipes(int timeoutMs);

// Opens only the host's input pipe, as soon as the host has made it; throws when it does not
// appear within timeoutMs.
KernelHandle openHostInputPipe(int timeoutMs);

// The mandatory label and the access list of a pipe, as security descriptor text.
std::string pipeSecurityText(HANDLE pipe);

// The text form of the SID of the user this process runs as.
std::string currentUserSidText();

}  // namespace tarn::wintest
