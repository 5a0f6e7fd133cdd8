#include "moduledirectory.h"

#include "modulefile.h"
#include "textconversion.h"

const char* const hostExecutableName = "tarn-signing.exe";

std::string moduleDirectory() {
    // In the ANSI code page, the narrow text of file names on this system.
    const std::wstring path = modulefile::path();
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return std::string();
    return textconversion::toSystemCharacterSet(
        std::u16string(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(separator)));
}
