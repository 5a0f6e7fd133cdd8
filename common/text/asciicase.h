#pragma once

#include <string>

// Case changes that touch only the ASCII letters; every other byte is kept.
namespace asciicase {

inline char toLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string toLower(std::string text) {
    for (char& c : text) c = toLower(c);
    return text;
}

}  // namespace asciicase
