/*
 * Builds the texts a correct host answer must hold on this machine from the machine's own sources:
 * /etc/os-release, uname and the resolved path of the built binary. The byte layout of the answer
 * comes from responsetexts.
 */
#include "hostexpectations.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

namespace hostexpectations {

std::string escapeSlashes(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A slash gets a backslash before it, so "a/b" becomes "a\/b".
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

std::string osPrettyName() {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        // rfind from position 0 is a prefix test, and 12 is the length of "PRETTY_NAME=".
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string value = line.substr(12);
            // A value that opens with a quote loses its first and last character, so "\"Example OS
            // 1\"" becomes "Example OS 1".
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "";
}

std::string hostFolder() {
    // canonical resolves links and throws when the binary is missing.
    return std::filesystem::canonical(TARN_SIGNING_PATH).parent_path().string();
}

std::string versionResponse() {
    return versionResponse(hostFolder());
}

std::string versionResponse(const std::string& installFolder) {
    utsname names{};
    uname(&names);
    const std::string machine = names.machine;
    const std::string osType = machine == "x86_64" ? "x64" : machine;
    return responsetexts::versionResponse(osPrettyName(), osType, installFolder);
}

}  // namespace hostexpectations
