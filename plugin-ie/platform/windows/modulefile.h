#pragma once

#include <windows.h>

#include <string>

// The module (DLL or program) this code is linked into: its handle and the full path of its
// file.
namespace modulefile {

HMODULE handle();
// The full path in UTF-16; empty when the system cannot tell it.
std::wstring path();

}  // namespace modulefile
