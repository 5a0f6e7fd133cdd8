#pragma once

#include <string>

// How often a part stands in a text, overlapping occurrences included.
inline int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}
