#include "componentcategories.h"

#include <comcat.h>

#include <cwchar>

#include "comptr.h"

namespace componentcategories {

namespace {

constexpr LCID categoryLocale = 0x0409;

HRESULT manager(ComPtr<ICatRegister>& registrar) {
    return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                            IID_ICatRegister, registrar.receiveVoid());
}

}  // namespace

HRESULT createCategory(const GUID& category, const wchar_t* description) {
    ComPtr<ICatRegister> registrar;
    const HRESULT created = manager(registrar);
    if (FAILED(created)) return created;
    CATEGORYINFO info{};
    info.catid = category;
    info.lcid = categoryLocale;
    std::wcsncpy(info.szDescription, description, 127);
    return registrar->RegisterCategories(1, &info);
}

HRESULT addClass(const GUID& classId, const GUID& category) {
    ComPtr<ICatRegister> registrar;
    const HRESULT created = manager(registrar);
    if (FAILED(created)) return created;
    GUID categories[] = {category};
    return registrar->RegisterClassImplCategories(classId, 1, categories);
}

HRESULT removeClass(const GUID& classId, const GUID& category) {
    ComPtr<ICatRegister> registrar;
    const HRESULT created = manager(registrar);
    if (FAILED(created)) return created;
    GUID categories[] = {category};
    return registrar->UnRegisterClassImplCategories(classId, 1, categories);
}

}  // namespace componentcategories
