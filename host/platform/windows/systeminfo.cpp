#include "systeminfo.h"

#include <windows.h>
// <shlobj.h> after <windows.h>.
#include <shlobj.h>

#include <vector>

#include "filetimeticks.h"
#include "osversionname.h"
#include "technicalexception.h"

namespace {

// The platform's path limit (MAX_PATH); a module path that fills it may be cut short.
constexpr DWORD pathBufferSize = 260;

// A function of a system module, looked up at run time: older systems may lack it.
template <class Function>
Function systemFunction(const wchar_t* module, const char* name) {
    const HMODULE handle = GetModuleHandleW(module);
    if (handle == nullptr) return nullptr;
    // Through a generic function pointer type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// ntdll's RtlGetVersion reports the true version, whatever compatibility mode says.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, BOOL*);

}  // namespace

namespace systeminfo {

std::string osVersion() {
    const auto rtlGetVersion = systemFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) {
        throw TechnicalException("Failed to get OS version info");
    }
    return osVersionName(info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor,
                         info.wSuiteMask, info.wProductType);
}

std::string osType() {
    const auto isWow64Process =
        systemFunction<IsWow64ProcessFunction>(L"kernel32", "IsWow64Process");
    if (isWow64Process == nullptr) return std::string();
    BOOL wow64 = FALSE;
    isWow64Process(GetCurrentProcess(), &wow64);
    return wow64 ? "x64" : "x86";
}

std::string installLocation() {
    char path[pathBufferSize];
    const DWORD length = GetModuleFileNameA(nullptr, path, pathBufferSize);
    if (length == 0 || length >= pathBufferSize) {
        throw TechnicalException("Failed to get install location");
    }
    const std::string module(path, length);
    const std::size_t backslash = module.rfind('\\');
    if (backslash == std::string::npos) throw TechnicalException("Failed to get install location");
    return module.substr(0, backslash);
}

std::string profileFolder() {
    char path[pathBufferSize];
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROFILE, FALSE)) return std::string();
    return path;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

std::optional<std::string> environmentVariable(const std::string& name) {
    std::vector<char> value(260);
    for (;;) {
        SetLastError(0);
        const DWORD length =
            GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // A value too long for the buffer gives the size it needs, its NUL included.
        if (length < value.size()) return std::string(value.data(), length);
        value.resize(length);
    }
}

std::int64_t currentFileTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return fileTimeTicks(now);
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool removeFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0;
}

}  // namespace systeminfo
