// Text conversions between UTF-8 and UTF-16, and hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::wintest {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
std::string hexText(const std::vector<std::uint8_t>& bytes);

}  // namespace tarn::wintest
