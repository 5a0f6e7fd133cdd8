/*
 * Starts a child process from narrow ANSI text, without a window. The path and each argument are
 * converted to UTF-16 and joined into one command line. When standard handles are given,
 * InheritedHandles builds an attribute list naming only them, and it goes to CreateProcessW
 * through the extended start-up record, so it must outlive that call. The new thread's handle is
 * closed at once, and the process handle is handed to a WindowsProcess that owns it.
 */
#include "processlaunch.h"

#include <algorithm>

#include "platform/windows/uniquehandle.h"
#include "technicalexception.h"
#include "textconversion.h"
#include "windowsprocess.h"

namespace processlaunch {

namespace {

constexpr const char* launchFailure = "Error launching native signing process";

std::wstring wide(const std::string& text) {
    const std::u16string converted = textconversion::fromSystemCharacterSet(text);
    // The UTF-16 units are copied one by one into the wide string that CreateProcessW takes.
    return std::wstring(converted.begin(), converted.end());
}

// The list of handles a child may inherit, for the extended start-up record.
class InheritedHandles {
public:
    explicit InheritedHandles(const StandardHandles& standard) {
        // A handle used for more than one stream is listed once: with output and error on the same
        // pipe, the list holds two handles.
        for (HANDLE handle : {standard.input, standard.output, standard.error}) {
            if (std::find(handles.begin(), handles.end(), handle) == handles.end())
                handles.push_back(handle);
        }
        // This first call only reports, in size, how much room the list needs; its failure here is
        // expected.
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            list = nullptr;
            throw TechnicalException(launchFailure);
        }
        // The list refers to the storage of handles, which is why handles is a member that lives
        // as long as the list.
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                       handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            list = nullptr;
            throw TechnicalException(launchFailure);
        }
    }
    ~InheritedHandles() {
        if (list != nullptr) DeleteProcThreadAttributeList(list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list; }

private:
    std::vector<HANDLE> handles;
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
};

}  // namespace

std::shared_ptr<NativeProcess> launch(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const StandardHandles* handles) {
    std::wstring program = wide(path);
    std::replace(program.begin(), program.end(), L'/', L'\\');
    // Only the program is quoted. Each argument is appended as it is, after one blank, so any
    // quoting inside an argument is the caller's job.
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::string& argument : arguments) commandLine += L" " + wide(argument);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    DWORD flags = CREATE_NO_WINDOW;
    // Kept to the end of the function, because the attribute list must stay valid while
    // CreateProcessW reads it.
    std::unique_ptr<InheritedHandles> inherited;
    if (handles != nullptr) {
        inherited = std::make_unique<InheritedHandles>(*handles);
        // With the larger size and EXTENDED_STARTUPINFO_PRESENT, CreateProcessW reads
        // lpAttributeList.
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles->input;
        startup.StartupInfo.hStdOutput = handles->output;
        startup.StartupInfo.hStdError = handles->error;
        startup.lpAttributeList = inherited->get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION created{};
    // Inheritance is switched on only with standard handles, and the attribute list then narrows
    // it to those handles.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr,
                        handles != nullptr ? TRUE : FALSE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &created)) {
        throw TechnicalException(launchFailure);
    }
    // Only the process handle is kept; closing the thread handle leaves the thread running.
    CloseHandle(created.hThread);
    return std::make_shared<WindowsProcess>(UniqueHandle<handletraits::Kernel>(created.hProcess),
                                            created.dwProcessId);
}

}  // namespace processlaunch

// No standard handles are passed, so the child inherits none.
std::shared_ptr<NativeProcess> startNativeProcess(const std::string& path,
                                                  const std::vector<std::string>& arguments) {
    return processlaunch::launch(path, arguments);
}
