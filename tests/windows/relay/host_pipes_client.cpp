/*
 * Client side of the host's named pipes for tests. It opens the input and output pipes, waiting
 * until they exist or a deadline passes. It also reads back a pipe's DACL and label and the
 * current user's SID as SDDL text, so tests can compare them.
 */
#include "host_pipes_client.hpp"

#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <vector>

#include "pipename.h"
#include "win_error.hpp"

namespace tarn::wintest {

namespace {

// Retries every 10 ms while the pipe is missing or busy, throws at once on any other error, and
// after the deadline throws with the last error. READ_CONTROL is added so pipeSecurityText can
// read the handle's security.
KernelHandle openWhenThere(const std::string& name, DWORD access,
                           std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        KernelHandle pipe(CreateFileA(name.c_str(), access | READ_CONTROL, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (pipe) return pipe;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PIPE_BUSY)
            throwLastError("CreateFileA(" + name + ")");
        if (std::chrono::steady_clock::now() >= deadline)
            throw WinError("waiting for " + name, error);
        Sleep(10);
    }
}

}  // namespace

HostPipesClient openHostPipes(int timeoutMs) {
    // Both pipes share one deadline, so a long wait for the input pipe leaves less time for the
    // output pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    HostPipesClient client;
    client.input = openWhenThere(buildPipeName("input-pipe"), GENERIC_WRITE, deadline);
    client.output = openWhenThere(buildPipeName("output-pipe"), GENERIC_READ, deadline);
    return client;
}

KernelHandle openHostInputPipe(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return openWhenThere(buildPipeName("input-pipe"), GENERIC_WRITE, deadline);
}

std::string pipeSecurityText(HANDLE pipe) {
    // Only the DACL and the integrity label are read; the owner and group are left out of both the
    // query and the text.
    const SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, parts, nullptr, nullptr, nullptr,
                                        nullptr, &descriptor);
    if (error != ERROR_SUCCESS) throw WinError("GetSecurityInfo", error);
    // Owns the descriptor that GetSecurityInfo allocated, so it is freed on every path, including
    // the throw below.
    const LocalMemory descriptorOwner(descriptor);
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, parts,
                                                              &text, nullptr))
        throwLastError("ConvertSecurityDescriptorToStringSecurityDescriptorA");
    const LocalMemory textOwner(text);
    return text;
}

std::string currentUserSidText() {
    KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()))
        throwLastError("OpenProcessToken");
    DWORD size = 0;
    // This first call is expected to fail; it only reports the buffer size TokenUser needs.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        throwLastError("GetTokenInformation(TokenUser)");
    char* text = nullptr;
    // The SID points into `buffer`, so it is converted while the buffer is still alive.
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        throwLastError("ConvertSidToStringSidA");
    const LocalMemory textOwner(text);
    return text;
}

}  // namespace tarn::wintest
