#include "pipename.h"

#include <windows.h>

namespace {

// A user name has at most 256 characters (UNLEN), and the terminating NUL.
constexpr DWORD userNameBufferSize = 257;

}  // namespace

std::string buildPipeName(const std::string& shortName) {
    std::string name = "\\\\.\\pipe";
    char user[userNameBufferSize];
    DWORD size = userNameBufferSize;
    if (GetUserNameA(user, &size)) name += std::string("\\") + user;
    return name + "\\tarn-signing\\" + shortName;
}
