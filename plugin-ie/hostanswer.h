#pragma once

#include <string>

// What the plug-in reads in the host's answers, which it otherwise passes on unchanged.
namespace hostanswer {

// Whether the answer is the host's last: the host ends after answering a malformed request
// (error code 101), so it must not be sent another.
bool endsHost(const std::string& answer);

}  // namespace hostanswer
