#pragma once

#include <string>

// The exact texts of host answers, in the layout of the host's JSON writer, worked out
// independently of the host's own code.
namespace responsetexts {

// The writer's escaping of a string value: backslashes are doubled, slashes become "\/".
std::string escape(const std::string& text);
// The error answer for a code and message.
std::string errorResponse(int code, const std::string& message);
// The whole "version" answer without certificate members, for the given system facts.
std::string versionResponse(const std::string& os, const std::string& osType,
                            const std::string& installLocation);

}  // namespace responsetexts
