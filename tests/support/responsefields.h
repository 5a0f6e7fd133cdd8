#pragma once

#include <string>

#include "jsonxx.h"

// Reading members of a host answer in tests, with a visible stand-in for a missing one.
namespace responsefields {

// The string member, or "<key missing>".
inline std::string text(const jsonxx::Object& response, const std::string& key) {
    return response.has<jsonxx::String>(key) ? response.get<jsonxx::String>(key)
                                             : "<" + key + " missing>";
}

// "error_code" as a number, or 0 when the answer has none.
inline int errorCode(const jsonxx::Object& response) {
    return response.has<jsonxx::Number>("error_code")
               ? static_cast<int>(response.get<jsonxx::Number>("error_code"))
               : 0;
}

}  // namespace responsefields
