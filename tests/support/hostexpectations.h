#pragma once

#include <string>

#include "responsetexts.h"

// Texts that a correct host answer holds on this machine, worked out independently of
// the host's own code.
namespace hostexpectations {

// The writer's escaping of a string value: slashes become "\/".
std::string escapeSlashes(const std::string& text);
using responsetexts::errorResponse;
// PRETTY_NAME of /etc/os-release (what "os" must say).
std::string osPrettyName();
// The folder of the built host binary (what "install_location" must say).
std::string hostFolder();
// The whole "version" answer without certificate members, byte for byte.
std::string versionResponse();
// The same answer of a host installed in another folder.
std::string versionResponse(const std::string& installFolder);

}  // namespace hostexpectations
