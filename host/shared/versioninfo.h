#pragma once

#include <string>

// The host's build version, the same as the executable's file and product version.
namespace versioninfo {

constexpr const char* major = TARN_VERSION_MAJOR;
constexpr const char* minor = TARN_VERSION_MINOR;
constexpr const char* release = TARN_VERSION_RELEASE;
constexpr const char* build = TARN_VERSION_BUILD;

inline std::string fullVersion() {
    return std::string(major) + "." + minor + "." + release + "." + build;
}

}  // namespace versioninfo
