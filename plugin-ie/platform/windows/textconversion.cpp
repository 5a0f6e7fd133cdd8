// On Windows the narrow character set is the system's ANSI code page. Both directions use it:
// the host reads and writes its texts in that code page, so a response converted with another
// one (a thread's own code page, say) would change characters the host wrote.
#include "textconversion.h"

#include <windows.h>

#include <limits>
#include <new>

namespace textconversion {

namespace {

int checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
    return static_cast<int>(size);
}

}  // namespace

std::string toSystemCharacterSet(const std::u16string& text) {
    if (text.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = checkedLength(text.size());
    // Default flags: a character without a mapping becomes the code page's substitute.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) throw std::bad_alloc();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::u16string fromSystemCharacterSet(const std::string& text) {
    if (text.empty()) return std::u16string();
    const int length = checkedLength(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (size <= 0) throw std::bad_alloc();
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(&wide[0]), size);
    return wide;
}

}  // namespace textconversion
