/*
 * Registers and unregisters the DLL's type library for the machine or for one user, turning every
 * failure into SELFREG_E_TYPELIB.
 */
#include "typelibregistration.h"

#include <olectl.h>

#include "comptr.h"
#include "tarnsigningpluginie.h"

// The per-user forms are in the import library but not in MinGW's headers.
extern "C" {
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* helpFolder);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libraryId, WORD major, WORD minor, LCID locale,
                                        SYSKIND kind);
}

namespace typelibregistration {

namespace {

// The library's version and locale, as the .idl gives them.
constexpr WORD majorVersion = 1;
constexpr WORD minorVersion = 0;
constexpr LCID libraryLocale = 0x0409;

}  // namespace

HRESULT registerLibrary(const std::wstring& modulePath, bool forOneUser) {
    ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it, so it can be checked before anything
    // is written.
    if (FAILED(LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.receive())))
        return SELFREG_E_TYPELIB;
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes))) return SELFREG_E_TYPELIB;
    const bool ours = IsEqualGUID(attributes->guid, LIBID_tarnsigningpluginieLib);
    // The attribute block is freed before the check decides, so it is released on both paths.
    library->ReleaseTLibAttr(attributes);
    if (!ours) return SELFREG_E_TYPELIB;
    // The path is copied because both register functions take non-const OLECHAR pointers;
    // noHelpFolder is a writable empty array for the same reason.
    std::wstring path = modulePath;
    wchar_t noHelpFolder[] = L"";
    const HRESULT registered = forOneUser
                                   ? RegisterTypeLibForUser(library.get(), &path[0], noHelpFolder)
                                   : RegisterTypeLib(library.get(), &path[0], noHelpFolder);
    return FAILED(registered) ? SELFREG_E_TYPELIB : S_OK;
}

HRESULT unregisterLibrary(bool forOneUser) {
    // The version and locale must match the registered library's, since they select the
    // registration to remove.
    const HRESULT removed =
        forOneUser ? UnRegisterTypeLibForUser(LIBID_tarnsigningpluginieLib, majorVersion,
                                              minorVersion, libraryLocale, SYS_WIN32)
                   : UnRegisterTypeLib(LIBID_tarnsigningpluginieLib, majorVersion, minorVersion,
                                       libraryLocale, SYS_WIN32);
    return FAILED(removed) ? SELFREG_E_TYPELIB : S_OK;
}

}  // namespace typelibregistration
