// The DLL's five exported entry points (see tarn-signing-plugin-ie.def). The allow-list is read
// while the DLL loads, before any object exists.
#include <windows.h>

#include "allowedsites.h"
#include "classfactory.h"
#include "modulelock.h"
#include "serverregistration.h"
#include "tarnsigningpluginie.h"

namespace {

[[maybe_unused]] const AllowedSites& allowListAtLoad = AllowedSites::getInstance();

// "user", in any letter case, and nothing more.
bool isPerUser(LPCWSTR commandLine) {
    return commandLine != nullptr &&
           CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return ModuleLock::getInstance().count() == 0 ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(classId, CLSID_TARNSigningPluginIEBHO)) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory::getInstance().QueryInterface(riid, object);
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return serverregistration::registerServer(false);
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return serverregistration::unregisterServer(false);
}

// Registers (install true) or unregisters the server, for the machine or, with the command
// line "user", for the current user alone. A registration that fails half way is undone.
HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine) {
    const bool forOneUser = isPerUser(commandLine);
    if (!install) return serverregistration::unregisterServer(forOneUser);
    const HRESULT registered = serverregistration::registerServer(forOneUser);
    if (FAILED(registered)) {
        serverregistration::unregisterServer(forOneUser);
        return registered;
    }
    return S_OK;
}

}  // extern "C"
