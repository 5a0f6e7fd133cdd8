/*
 * For code 5, a WinError message reads "WHAT failed: error 0x00000005": the code is zero-padded to
 * eight hexadecimal digits and also kept for code().
 */
#include "win_error.hpp"

#include <cstdio>

namespace tarn::wintest {

WinError::WinError(const std::string& what, DWORD code)
    : std::runtime_error(what + " failed: error " + errorCodeText(code)), code_(code) {}

void throwLastError(const std::string& what) {
    throw WinError(what, GetLastError());
}

std::string errorCodeText(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(code));
    return text;
}

}  // namespace tarn::wintest
