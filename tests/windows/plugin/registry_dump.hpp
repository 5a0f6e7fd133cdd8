// The registry below some keys as text, to compare registry states: one line per key and one
// per value, in a fixed order.
#pragma once

#include <string>

namespace tarn::wintest {

// root: "HKCR", "HKLM" or "HKCU", then optionally a backslash and a path. Lines:
//   KEY <TAB> full path
//   VALUE <TAB> full path <TAB> name ("" for the default value) <TAB> type <TAB> data
// String data as UTF-8, DWORD data in decimal, other data in hexadecimal. A missing key gives
// no line.
std::string dumpRegistry(const std::string& root);

}  // namespace tarn::wintest
