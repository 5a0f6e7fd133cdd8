#include "child_host.hpp"

#include "win_error.hpp"

namespace tarn::wintest {

namespace {

std::string quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string text = "\"";
    for (char c : argument) {
        if (c == '"') text += '\\';
        text += c;
    }
    return text + "\"";
}

// A pipe whose `childEnd` (the read end for the child's input, else the write end) is
// inheritable and whose other end is not.
void makePipe(KernelHandle& readEnd, KernelHandle& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inheritable, 0)) throwLastError("CreatePipe");
    readEnd.reset(read);
    writeEnd.reset(write);
    HANDLE ours = childReads ? write : read;
    if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0)) throwLastError("SetHandleInformation");
}

}  // namespace

ChildHost startChildHost(const std::string& program, const std::vector<std::string>& arguments) {
    ChildHost child;
    KernelHandle childInput;
    KernelHandle childOutput;
    makePipe(childInput, child.input, true);
    makePipe(child.output, childOutput, false);

    std::string commandLine = quoted(program);
    for (const std::string& argument : arguments) commandLine += " " + quoted(argument);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.get();
    startup.hStdOutput = childOutput.get();
    startup.hStdError = nullptr;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started))
        throwLastError("CreateProcessA(" + program + ")");
    child.process.reset(started.hProcess);
    const KernelHandle thread(started.hThread);
    // Our copies of the child's ends go with this scope: the child then holds the only write
    // end of its output, whose end we see when the child ends.
    return child;
}

DWORD waitForExit(const ChildHost& child) {
    WaitForSingleObject(child.process.get(), INFINITE);
    DWORD status = 1;
    if (!GetExitCodeProcess(child.process.get(), &status)) throwLastError("GetExitCodeProcess");
    return status;
}

}  // namespace tarn::wintest
