#pragma once

#include <string>
#include <vector>

// Security descriptors of the host's named pipes, as texts of the security descriptor definition
// language, best first: a low-integrity mandatory label that only forbids writing up (so that a
// browser's protected tabs reach the pipes), and full access for the system, for the user the
// host runs as (given as the text form of the user's SID) and for application packages; then
// the same without application packages, then without the label, for systems that know
// neither. Nobody else is admitted. Pure, so it is tested on every system.
std::vector<std::string> pipeSecurityDescriptors(const std::string& userSid);
