#pragma once

#include <windows.h>

#include <string>

// Registration of the type library the DLL carries as its resource TYPELIB 1.
namespace typelibregistration {

// Registers the library of the module at modulePath (for this user alone, or for the machine),
// after checking that it is the plug-in's. SELFREG_E_TYPELIB on any failure.
HRESULT registerLibrary(const std::wstring& modulePath, bool forOneUser);
// Removes the registration of the plug-in's library. SELFREG_E_TYPELIB on failure.
HRESULT unregisterLibrary(bool forOneUser);

}  // namespace typelibregistration
