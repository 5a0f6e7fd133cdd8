/*
 * Resolves the programs of the Windows cross build under the TARN_WINDOWS_BUILD folder. Each
 * lookup reads the variable afresh and throws std::runtime_error when it is unset or empty, or
 * when the named file is absent.
 */
#include "windowsbuild.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace windowsbuild {

namespace {

std::string existing(const std::string& path) {
    if (!std::filesystem::exists(path)) throw std::runtime_error(path + " has not been built");
    return path;
}

}  // namespace

std::string folder() {
    const char* build = std::getenv("TARN_WINDOWS_BUILD");
    // An empty value fails like an unset one, rather than yielding paths rooted at "/host".
    if (build == nullptr || *build == '\0') {
        throw std::runtime_error("TARN_WINDOWS_BUILD is not set: build with scripts/build-windows");
    }
    return build;
}

std::string host() {
    return existing(folder() + "/host/tarn-signing.exe");
}

std::string testProgram(const std::string& name) {
    return existing(folder() + "/tests/windows/" + name + ".exe");
}

}  // namespace windowsbuild
