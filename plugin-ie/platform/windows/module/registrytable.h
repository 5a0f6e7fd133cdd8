#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The registry entries of the plug-in: its AppID, the browser helper object and its
// pre-approval, both ProgIDs, the class with its in-process server, type library and
// categories, and the MIME type pages embed it by. The one description of them: registration
// writes them and unregistration removes them from it.
namespace registrytable {

enum class Root {
    classes,       // HKEY_CLASSES_ROOT, or the user's classes in a registration for one user
    localMachine,  // HKEY_LOCAL_MACHINE
};

enum class Marking {
    none,         // written on registration, removed on unregistration
    noRemove,     // written on registration when missing, never removed
    forceRemove,  // removed with its whole subtree before it is written, and on unregistration
};

struct Value {
    std::wstring name;  // empty: the key's default value
    DWORD type;         // REG_SZ or REG_DWORD
    std::wstring text;
    DWORD number;
};

struct Key {
    Root root;
    std::wstring path;
    Marking marking;
    std::vector<Value> values;
};

// The GUIDs in their registry text form, with braces.
std::wstring guidText(const GUID& guid);
// The AppID of the plug-in's module.
const GUID& appId();

// Every key, each after its parent. modulePath is the DLL's full path.
std::vector<Key> pluginKeys(const std::wstring& modulePath);

// The class's keys in which the system records its categories.
std::vector<Key> categoryKeys();

}  // namespace registrytable
