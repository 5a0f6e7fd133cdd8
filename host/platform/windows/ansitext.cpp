/*
 * Converts wide text through the ANSI code page in two passes: one to measure the result and one
 * to fill it. Null or empty input gives an empty string.
 */
#include "ansitext.h"

#include <windows.h>

namespace ansitext {

std::string fromWide(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL, so 1 means empty text and 0 means the conversion
    // failed; both give "".
    if (size <= 1) return std::string();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    // Drops the NUL that the second conversion wrote.
    narrow.resize(static_cast<std::size_t>(size) - 1);
    return narrow;
}

}  // namespace ansitext
