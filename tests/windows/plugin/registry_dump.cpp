/*
 * Writes a registry subtree as text lines. dumpRegistry splits the root into a hive and a path and
 * opens that key. dumpKey writes a KEY line, then the key's values sorted as whole lines, then
 * recurses into subkeys in sorted name order, so the output does not depend on enumeration order.
 * Keys and values that cannot be read are left out without any notice.
 */
#include "registry_dump.hpp"

#include <windows.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "text.hpp"
#include "unique_handle.hpp"

namespace tarn::wintest {

namespace {

// For example, REG_SZ "ab" stored as six bytes (a, b and a null) gives "ab". Strings drop their
// trailing nulls, DWORD data is used only at exactly four bytes, and every other type or size is
// written as hex.
std::string valueData(DWORD type, const std::vector<BYTE>& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()),
                          data.size() / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return narrow(text);
    }
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&number));
        return std::to_string(number);
    }
    return hexText(std::vector<std::uint8_t>(data.begin(), data.end()));
}

void dumpKey(HKEY key, const std::string& path, std::ostringstream& out) {
    out << "KEY\t" << path << "\n";
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<std::string> lines;
    for (DWORD index = 0; index < values; ++index) {
        // RegQueryInfoKeyW's maximum name length excludes the terminating null, hence the +1. A
        // value that outgrew these maxima since the query fails its enumeration and is skipped.
        std::wstring name(longestName + 1, L'\0');
        DWORD nameLength = longestName + 1;
        std::vector<BYTE> data(longestData + 2);
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, index, &name[0], &nameLength, nullptr, &type, data.data(),
                          &dataSize) != ERROR_SUCCESS)
            continue;
        name.resize(nameLength);
        data.resize(dataSize);
        lines.push_back("VALUE\t" + path + "\t" + narrow(name) + "\t" + std::to_string(type) +
                        "\t" + valueData(type, data));
    }
    // Every line shares the same prefix up to the name, so sorting whole lines orders values by
    // name.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out << line << "\n";
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < subkeys; ++index) {
        std::wstring name(longestSubkey + 1, L'\0');
        DWORD length = longestSubkey + 1;
        if (RegEnumKeyExW(key, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            continue;
        name.resize(length);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) {
        RegistryKey child;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, child.receive()) != ERROR_SUCCESS)
            continue;
        dumpKey(child.get(), path + "\\" + narrow(name), out);
    }
}

}  // namespace

std::string dumpRegistry(const std::string& root) {
    const std::string rootName = root.substr(0, root.find('\\'));
    // For example, "HKCR\CLSID\x" gives rootName "HKCR" and below "CLSID\x"; a bare hive name
    // gives an empty path, which opens the hive itself.
    const std::string below =
        root.find('\\') == std::string::npos ? std::string() : root.substr(root.find('\\') + 1);
    // Any hive name other than HKCR or HKLM, including an unknown one, falls back to
    // HKEY_CURRENT_USER.
    HKEY base = rootName == "HKCR"   ? HKEY_CLASSES_ROOT
                : rootName == "HKLM" ? HKEY_LOCAL_MACHINE
                                     : HKEY_CURRENT_USER;
    RegistryKey key;
    if (RegOpenKeyExW(base, widen(below).c_str(), 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return std::string();
    std::ostringstream out;
    dumpKey(key.get(), root, out);
    return out.str();
}

}  // namespace tarn::wintest
