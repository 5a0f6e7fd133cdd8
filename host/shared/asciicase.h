#pragma once

#include <string>

// Case changes that touch only the ASCII letters; every other byte is kept.
namespace asciicase {

inline std::string toLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace asciicase
