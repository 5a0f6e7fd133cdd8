// Errors from Win32 calls, carrying the system's error code.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace tarn::wintest {

class WinError : public std::runtime_error {
public:
    WinError(const std::string& what, DWORD code);
    DWORD code() const noexcept { return code_; }

private:
    DWORD code_;
};

// Throws a WinError for `what` with GetLastError().
[[noreturn]] void throwLastError(const std::string& what);

// The code as Windows prints it: 0x8009000d.
std::string errorCodeText(DWORD code);

}  // namespace tarn::wintest
