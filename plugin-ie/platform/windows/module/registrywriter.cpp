/*
 * Applies the registry table. write creates each key in order, clearing forceRemove subtrees first
 * and then setting values; remove walks the table backwards, deleting keys. root maps a table root
 * to a predefined key, rewriting the path for a one-user registration. Both walks stop at the
 * first real failure.
 */
#include "registrywriter.h"

#include "platform/windows/uniquehandle.h"

namespace {

// Success or a missing key both count as removed, so removing twice, or removing what was never
// written, is no failure.
bool gone(LSTATUS status) {
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
           status == ERROR_PATH_NOT_FOUND;
}

LSTATUS setValue(HKEY key, const registrytable::Value& value) {
    const wchar_t* name = value.name.empty() ? nullptr : value.name.c_str();
    if (value.type == REG_DWORD) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                              sizeof value.number);
    }
    // The size is in bytes and includes the terminating null: "Apartment" is 9 characters, so (9 +
    // 1) * 2 = 20.
    const DWORD size = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                          size);
}

}  // namespace

HKEY RegistryWriter::root(registrytable::Root root, std::wstring& path) const {
    if (root == registrytable::Root::localMachine) return HKEY_LOCAL_MACHINE;
    if (!forOneUser) return HKEY_CLASSES_ROOT;
    // For example, CLSID\{...} becomes Software\Classes\CLSID\{...} under HKEY_CURRENT_USER.
    path = L"Software\\Classes\\" + path;
    return HKEY_CURRENT_USER;
}

HRESULT RegistryWriter::write(const std::vector<registrytable::Key>& keys) const {
    for (const registrytable::Key& entry : keys) {
        std::wstring path = entry.path;
        const HKEY base = root(entry.root, path);
        if (entry.marking == registrytable::Marking::forceRemove) {
            const LSTATUS removed = RegDeleteTreeW(base, path.c_str());
            if (!gone(removed)) return HRESULT_FROM_WIN32(removed);
        }
        UniqueHandle<handletraits::RegistryKey> key;
        // An existing key is opened rather than created, so noRemove parents already present are
        // reused unchanged.
        const LSTATUS created = RegCreateKeyExW(base, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                                nullptr, key.receive(), nullptr);
        if (created != ERROR_SUCCESS) return HRESULT_FROM_WIN32(created);
        for (const registrytable::Value& value : entry.values) {
            const LSTATUS set = setValue(key.get(), value);
            if (set != ERROR_SUCCESS) return HRESULT_FROM_WIN32(set);
        }
    }
    return S_OK;
}

HRESULT RegistryWriter::remove(const std::vector<registrytable::Key>& keys) const {
    for (auto entry = keys.rbegin(); entry != keys.rend(); ++entry) {
        if (entry->marking == registrytable::Marking::noRemove) continue;
        std::wstring path = entry->path;
        const HKEY base = root(entry->root, path);
        if (entry->marking == registrytable::Marking::forceRemove) {
            const LSTATUS removed = RegDeleteTreeW(base, path.c_str());
            if (!gone(removed)) return HRESULT_FROM_WIN32(removed);
        } else {
            // A key that others have put keys below stays, with them.
            const LSTATUS removed = RegDeleteKeyW(base, path.c_str());
            // Any other failure stops here, leaving the keys earlier in the table in place.
            if (!gone(removed) && removed != ERROR_ACCESS_DENIED)
                return HRESULT_FROM_WIN32(removed);
        }
    }
    return S_OK;
}
