#pragma once

#include <string>

// The programs of the Windows cross build (scripts/build-windows), found through the build
// folder named by TARN_WINDOWS_BUILD.
namespace windowsbuild {

std::string folder();
// The signing host, build-windows/host/tarn-signing.exe.
std::string host();
// A test program of tests/windows, such as "host-relay" or "wine-certstore".
std::string testProgram(const std::string& name);

}  // namespace windowsbuild
