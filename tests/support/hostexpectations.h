#pragma once

#include <string>

// Texts that a correct host answer holds on this machine, worked out independently of
// the host's own code.
namespace hostexpectations {

// The writer's escaping of a string value: slashes become "\/".
std::string escapeSlashes(const std::string& text);
// PRETTY_NAME of /etc/os-release (what "os" must say).
std::string osPrettyName();
// The folder of the built host binary (what "install_location" must say).
std::string hostFolder();
// The five-line error response the host writes for a code and message.
std::string errorResponse(int code, const std::string& message);
// The whole "version" answer without certificate members, byte for byte.
std::string versionResponse();

}  // namespace hostexpectations
