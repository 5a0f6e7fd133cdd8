#pragma once

#include <windows.h>

#include <vector>

#include "registrytable.h"

// Writes and removes keys of a registry table. For one user, the classes root is the user's
// own (HKEY_CURRENT_USER\Software\Classes); otherwise it is HKEY_CLASSES_ROOT.
class RegistryWriter {
public:
    explicit RegistryWriter(bool forOneUser) : forOneUser(forOneUser) {}

    // Writes every key and value in table order; stops at the first failure and returns it.
    HRESULT write(const std::vector<registrytable::Key>& keys) const;
    // Removes the keys in reverse order, children before their parents, keeping those
    // marked noRemove. A key that is already gone is no failure.
    HRESULT remove(const std::vector<registrytable::Key>& keys) const;

private:
    // The open root of a key and the path below it.
    HKEY root(registrytable::Root root, std::wstring& path) const;

    bool forOneUser;
};
