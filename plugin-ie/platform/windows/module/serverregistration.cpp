/*
 * Runs self-registration and its removal as a fixed sequence over the type library, the registry
 * table and the component categories. Each run has COM initialised for the call and returns at the
 * first failure.
 */
#include "serverregistration.h"

#include <comcat.h>
#include <objsafe.h>

#include "componentcategories.h"
#include "modulefile.h"
#include "registrytable.h"
#include "registrywriter.h"
#include "tarnsigningpluginie.h"
#include "typelibregistration.h"

namespace serverregistration {

namespace {

// COM for the registration's own calls, on a thread that may not have it yet.
class ComForThisCall {
public:
    // S_FALSE (COM already initialised on this thread) also counts as success and needs its own
    // CoUninitialize. When initialisation fails, nothing is undone, and the calls run under
    // whatever the thread already has.
    ComForThisCall() : initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForThisCall() {
        if (initialised) CoUninitialize();
    }
    ComForThisCall(const ComForThisCall&) = delete;
    ComForThisCall& operator=(const ComForThisCall&) = delete;

private:
    bool initialised;
};

struct Category {
    // The reference binds to the library's CATID constants, which live for the whole program.
    const GUID& id;
    const wchar_t* description;
};

const Category safetyCategories[] = {
    {CATID_SafeForInitializing, L"Controls safely initializable from persistent data!"},
    {CATID_SafeForScripting, L"Controls safely scriptable!"},
};

}  // namespace

HRESULT registerServer(bool forOneUser) {
    const ComForThisCall com;
    const std::wstring module = modulefile::path();
    const HRESULT library = typelibregistration::registerLibrary(module, forOneUser);
    if (FAILED(library)) return library;
    // The table is written before the categories because its forceRemove of the class key deletes
    // the whole subtree, which would erase category records written earlier.
    const HRESULT written = RegistryWriter(forOneUser).write(registrytable::pluginKeys(module));
    if (FAILED(written)) return written;
    for (const Category& category : safetyCategories) {
        const HRESULT created =
            componentcategories::createCategory(category.id, category.description);
        if (FAILED(created)) return created;
        const HRESULT added =
            componentcategories::addClass(CLSID_TARNSigningPluginIEBHO, category.id);
        if (FAILED(added)) return added;
    }
    return S_OK;
}

HRESULT unregisterServer(bool forOneUser) {
    const ComForThisCall com;
    const HRESULT library = typelibregistration::unregisterLibrary(forOneUser);
    if (FAILED(library)) return library;
    // The class leaves the categories before the table removes its class key.
    for (const Category& category : safetyCategories) {
        const HRESULT removed =
            componentcategories::removeClass(CLSID_TARNSigningPluginIEBHO, category.id);
        if (FAILED(removed)) return removed;
    }
    const HRESULT removed =
        RegistryWriter(forOneUser).remove(registrytable::pluginKeys(modulefile::path()));
    // For the machine, the table's forceRemove of the class key has already taken these keys.
    if (FAILED(removed) || !forOneUser) return removed;
    // The categories are the machine's: for one user, the class's keys that recorded them
    // there are left empty; they go unless a registration for the machine holds them.
    return RegistryWriter(false).remove(registrytable::categoryKeys());
}

}  // namespace serverregistration
