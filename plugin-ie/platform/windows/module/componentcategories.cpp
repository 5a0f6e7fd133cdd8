/*
 * Registers categories and class memberships through an in-process instance of the standard
 * categories manager. A new instance is created for each call and released when the call returns.
 * Each function returns the manager's HRESULT, or the failure to create it.
 */
#include "componentcategories.h"

#include <comcat.h>

#include <cwchar>

#include "comptr.h"

namespace componentcategories {

namespace {

constexpr LCID categoryLocale = 0x0409;

// Calls call with the system's categories manager.
template <typename Call>
HRESULT withRegistrar(Call call) {
    ComPtr<ICatRegister> registrar;
    const HRESULT created =
        CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                         IID_ICatRegister, registrar.receiveVoid());
    // A failed creation is returned unchanged, and call is not run.
    return FAILED(created) ? created : call(*registrar.get());
}

}  // namespace

HRESULT createCategory(const GUID& category, const wchar_t* description) {
    CATEGORYINFO info{};
    info.catid = category;
    info.lcid = categoryLocale;
    // info{} zeroed the 128-character description, so copying at most 127 characters keeps it
    // terminated when a longer description is cut.
    std::wcsncpy(info.szDescription, description, 127);
    return withRegistrar(
        [&](ICatRegister& registrar) { return registrar.RegisterCategories(1, &info); });
}

HRESULT addClass(const GUID& classId, const GUID& category) {
    GUID categories[] = {category};
    return withRegistrar([&](ICatRegister& registrar) {
        return registrar.RegisterClassImplCategories(classId, 1, categories);
    });
}

HRESULT removeClass(const GUID& classId, const GUID& category) {
    GUID categories[] = {category};
    return withRegistrar([&](ICatRegister& registrar) {
        return registrar.UnRegisterClassImplCategories(classId, 1, categories);
    });
}

}  // namespace componentcategories
