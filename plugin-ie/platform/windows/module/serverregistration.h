#pragma once

#include <windows.h>

// Self-registration of the COM server: the type library, the registry table and the safety
// categories; and their removal.
namespace serverregistration {

// In this order, stopping at the first failure: the type library (SELFREG_E_TYPELIB, and
// nothing else written), the registry table, then the categories "safe for initialising"
// and "safe for scripting" with the class in each.
HRESULT registerServer(bool forOneUser);
// The type library's registration (SELFREG_E_TYPELIB when it cannot be removed, and nothing
// else touched), the class in both categories, then the registry table. The categories
// themselves stay.
HRESULT unregisterServer(bool forOneUser);

}  // namespace serverregistration
