#pragma once

#include <string>

// Conversions between UTF-16 and the system's narrow character set (on Linux UTF-8, in every
// locale). Characters without a mapping (lone surrogates) become the narrow set's substitute
// "?"; each byte that is not valid in the narrow set becomes U+FFFD.
namespace textconversion {

std::string toSystemCharacterSet(const std::u16string& text);
std::u16string fromSystemCharacterSet(const std::string& text);

}  // namespace textconversion
