#pragma once

#include <string>

// Wide (UTF-16) text of the system in the narrow text of the system's ANSI code page, for log
// lines; characters without a mapping become the code page's substitute.
namespace ansitext {

std::string fromWide(const wchar_t* text);

}  // namespace ansitext
