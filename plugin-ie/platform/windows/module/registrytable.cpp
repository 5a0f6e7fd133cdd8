/*
 * Builds the registry table as plain data. pluginKeys lists every key with its root, marking and
 * values, each parent before its children; RegistryWriter walks the list forwards to write it and
 * backwards to remove it. The module path and the AppID, class and library GUIDs are turned into
 * text here, so the table depends on where the DLL lies. categoryKeys gives the two class keys
 * below which the category manager records categories.
 */
#include "registrytable.h"

#include "tarnsigningpluginie.h"

namespace registrytable {

namespace {

// {b42b5bdc-8212-4140-bb3c-7eda7d26cc01}
constexpr GUID pluginAppId = {
    0xb42b5bdc, 0x8212, 0x4140, {0xbb, 0x3c, 0x7e, 0xda, 0x7d, 0x26, 0xcc, 0x01}};

// CATID_AppContainerCompatible: the control may load in protected (AppContainer) tabs.
constexpr const wchar_t* appContainerCategory = L"{59fb2056-d625-48d0-a944-1a85b5ab2640}";

constexpr const wchar_t* className = L"TARNSigningPluginIEBHO";
constexpr const wchar_t* classDescription = L"TARNSigningPluginIEBHO Class";
constexpr const wchar_t* progId = L"tarnsigningpluginie.TARNSigningPluginIEBHO.1";
constexpr const wchar_t* versionIndependentProgId = L"tarnsigningpluginie.TARNSigningPluginIEBHO";
constexpr const wchar_t* mimeType = L"application/x-tarn-signing-plugin";

// A REG_SZ value; its number field is unused.
Value text(const std::wstring& name, const std::wstring& value) {
    return Value{name, REG_SZ, value, 0};
}

// A REG_DWORD value; its text is left empty and ignored.
Value number(const std::wstring& name, DWORD value) {
    return Value{name, REG_DWORD, std::wstring(), value};
}

}  // namespace

std::wstring guidText(const GUID& guid) {
    wchar_t buffer[40];
    // StringFromGUID2 counts the terminating null. A braced GUID is 38 characters, so it returns
    // 39 and the string keeps 38. A result of 0 means the buffer was too small and gives an empty
    // string.
    const int length = StringFromGUID2(guid, buffer, 40);
    return length > 0 ? std::wstring(buffer, static_cast<std::size_t>(length - 1)) : std::wstring();
}

const GUID& appId() {
    return pluginAppId;
}

std::vector<Key> pluginKeys(const std::wstring& modulePath) {
    const std::wstring appid = guidText(pluginAppId);
    const std::wstring clsid = guidText(CLSID_TARNSigningPluginIEBHO);
    const std::wstring libid = guidText(LIBID_tarnsigningpluginieLib);
    const std::wstring helperObjects =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
    const std::wstring preApproved =
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\PreApproved";
    // classKey is a path below the classes root; RegistryWriter prefixes it with Software\Classes
    // for a registration for one user.
    const std::wstring classKey = L"CLSID\\" + clsid;
    const std::wstring mimeKey = L"MIME\\Database\\Content Type\\";
    using M = Marking;
    using R = Root;
    // The noRemove parents are shared with other software: they are created when missing and
    // skipped on removal. Their place before their children lets a reverse walk delete children
    // first. forceRemove on the class key clears any subtree left from an earlier registration,
    // including category records, before the values are written.
    return {
        // The module's AppID.
        {R::classes, L"AppID", M::noRemove, {}},
        {R::classes, L"AppID\\" + appid, M::none, {text(L"", L"tarnsigningpluginie")}},
        {R::classes, L"AppID\\tarn-signing-plugin-ie.dll", M::none, {text(L"AppID", appid)}},
        // The browser makes one object per window or tab and gives it the browser as its
        // site; the file manager does not load it.
        {R::localMachine, L"SOFTWARE", M::noRemove, {}},
        {R::localMachine, L"SOFTWARE\\Microsoft", M::noRemove, {}},
        {R::localMachine, L"SOFTWARE\\Microsoft\\Windows", M::noRemove, {}},
        {R::localMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", M::noRemove, {}},
        {R::localMachine,
         L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer",
         M::noRemove,
         {}},
        {R::localMachine, helperObjects, M::noRemove, {}},
        {R::localMachine,
         helperObjects + L"\\" + clsid,
         M::forceRemove,
         {text(L"", className), number(L"NoExplorer", 1)}},
        // Pages may use the object without the browser's add-on prompt.
        {R::localMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext", M::noRemove, {}},
        {R::localMachine, preApproved, M::noRemove, {}},
        {R::localMachine, preApproved + L"\\" + clsid, M::forceRemove, {text(L"", className)}},
        // Script creates the object by its ProgIDs.
        {R::classes, progId, M::none, {text(L"", classDescription)}},
        {R::classes, std::wstring(progId) + L"\\CLSID", M::none, {text(L"", clsid)}},
        {R::classes, versionIndependentProgId, M::none, {text(L"", classDescription)}},
        {R::classes,
         std::wstring(versionIndependentProgId) + L"\\CLSID",
         M::none,
         {text(L"", clsid)}},
        {R::classes,
         std::wstring(versionIndependentProgId) + L"\\CurVer",
         M::none,
         {text(L"", progId)}},
        // The class and its in-process server.
        {R::classes, L"CLSID", M::noRemove, {}},
        {R::classes, classKey, M::forceRemove, {text(L"", classDescription)}},
        {R::classes, classKey + L"\\ProgID", M::none, {text(L"", progId)}},
        {R::classes,
         classKey + L"\\VersionIndependentProgID",
         M::none,
         {text(L"", versionIndependentProgId)}},
        {R::classes, classKey + L"\\Programmable", M::forceRemove, {}},
        {R::classes,
         classKey + L"\\InprocServer32",
         M::none,
         {text(L"", modulePath), text(L"ThreadingModel", L"Apartment")}},
        {R::classes, classKey + L"\\TypeLib", M::none, {text(L"", libid)}},
        {R::classes, classKey + L"\\Implemented Categories", M::none, {text(L"", L"")}},
        {R::classes,
         classKey + L"\\Implemented Categories\\" + appContainerCategory,
         M::none,
         {text(L"", L"")}},
        // Pages embed the object by its MIME type.
        {R::classes, L"MIME", M::noRemove, {}},
        {R::classes, L"MIME\\Database", M::noRemove, {}},
        {R::classes, L"MIME\\Database\\Content Type", M::noRemove, {}},
        {R::classes, mimeKey + mimeType, M::none, {text(L"CLSID", clsid)}},
    };
}

std::vector<Key> categoryKeys() {
    // These use the same class key text as pluginKeys and are both marked none. A removal
    // therefore deletes them only when they hold no subkeys.
    const std::wstring classKey = L"CLSID\\" + guidText(CLSID_TARNSigningPluginIEBHO);
    return {
        {Root::classes, classKey, Marking::none, {}},
        {Root::classes, classKey + L"\\Implemented Categories", Marking::none, {}},
    };
}

}  // namespace registrytable
