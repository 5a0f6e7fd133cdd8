#pragma once

#include <string>

// Base64 on one line (standard alphabet, "=" padding, no line breaks) through OpenSSL:
// encoding straight into text of its final size, decoding through the base64 filter.
class Base64 {
public:
    // The encoded text of the bytes.
    static std::string encode(const std::string& bytes);
    // The decoded bytes of the text; empty when the text is not base64 on one line.
    static std::string decode(const std::string& text);
};
