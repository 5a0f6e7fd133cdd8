/*
 * Reads the SID of the process's user from its token, then converts the candidate descriptor texts
 * in order and keeps the first one the system accepts. When any step fails, the descriptor pointer
 * stays null and a warning is logged.
 */
#include "pipesecurity.h"

#include <log4cplus/loggingmacros.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "hostloggers.h"
#include "pipesecuritytext.h"

namespace {

constexpr auto logger = hostloggers::namedPipesCommunicator;

// The text form of the SID of the user the process runs as.
std::optional<std::string> currentUserSid() {
    UniqueHandle<handletraits::Kernel> token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
        return std::nullopt;
    }
    DWORD size = 0;
    // This first call only asks for the size and is expected to fail; a size below TOKEN_USER
    // means the query itself failed.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return std::nullopt;
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return std::nullopt;
    }
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return std::nullopt;
    }
    // The owner releases the converted text when the function returns, after it has been copied.
    const UniqueHandle<handletraits::LocalMemory> owner(text);
    return std::string(text);
}

}  // namespace

PipeSecurity::PipeSecurity() {
    securityAttributes.nLength = sizeof securityAttributes;
    securityAttributes.lpSecurityDescriptor = nullptr;
    // Child processes can inherit the pipe handles.
    securityAttributes.bInheritHandle = TRUE;

    const std::optional<std::string> userSid = currentUserSid();
    if (!userSid) {
        LOG4CPLUS_WARN(logger(),
                       "Failed to get the user's security identifier. Error = " << GetLastError());
        return;
    }
    DWORD error = 0;
    for (const std::string& text : pipeSecurityDescriptors(*userSid)) {
        PSECURITY_DESCRIPTOR converted = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1,
                                                                 &converted, nullptr)) {
            // descriptor keeps the converted memory alive for as long as securityAttributes points
            // at it.
            descriptor.reset(converted);
            securityAttributes.lpSecurityDescriptor = converted;
            return;
        }
        // Only the last failure's code is kept for the warning.
        error = GetLastError();
    }
    LOG4CPLUS_WARN(logger(),
                   "Failed to get low integrity security security descriptor. Error = " << error);
}
