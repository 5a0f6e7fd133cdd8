#pragma once

#include <windows.h>

// The system's component categories, through its standard categories manager.
namespace componentcategories {

// Creates the category (locale 0x0409) with its description, or updates it.
HRESULT createCategory(const GUID& category, const wchar_t* description);
// Records that the class implements the category, or no longer does.
HRESULT addClass(const GUID& classId, const GUID& category);
HRESULT removeClass(const GUID& classId, const GUID& category);

}  // namespace componentcategories
