#pragma once

#include "platform/windows/uniquehandle.h"

// The security attributes both of the host's named pipes are created with: the first
// descriptor of pipeSecurityDescriptors that the system accepts, for the user the host runs
// as. When none can be made, the pipes get the default security of the host's own token
// (which admits that user, the system and administrators); that is logged as a warning.
class PipeSecurity {
public:
    PipeSecurity();
    PipeSecurity(const PipeSecurity&) = delete;
    PipeSecurity& operator=(const PipeSecurity&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return &securityAttributes; }

private:
    UniqueHandle<handletraits::LocalMemory> descriptor;
    SECURITY_ATTRIBUTES securityAttributes{};
};
