#pragma once

#include <string>

// Conversions between UTF-16 and the system's narrow character set (the character set of
// the user's locale). Characters without a mapping become the narrow set's substitute "?";
// bytes that are not valid in the narrow set become U+FFFD.
namespace textconversion {

std::string toSystemCharacterSet(const std::u16string& text);
std::u16string fromSystemCharacterSet(const std::string& text);

}  // namespace textconversion
