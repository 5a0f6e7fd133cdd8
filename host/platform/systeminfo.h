#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Facts about the machine and the process that the host reports or relies on.
namespace systeminfo {

// Operating-system text for the "version" answer; throws TechnicalException when unknown.
std::string osVersion();
// "x64", "x86", another machine name, or "" when it cannot be told.
std::string osType();
// Folder that holds the running executable, without a trailing separator; throws
// TechnicalException "Failed to get install location" when it cannot be had.
std::string installLocation();
// The user's profile folder, or "" when unavailable.
std::string profileFolder();
// Joins a folder and a file name with the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);
// Value of an environment variable, or none when unset.
std::optional<std::string> environmentVariable(const std::string& name);
// Current UTC time as 100-nanosecond ticks since 1601-01-01.
std::int64_t currentFileTime();
// Size of a file in bytes, or none when it cannot be read.
std::optional<std::uint64_t> fileSize(const std::string& path);
// Deletes a file; returns false when that failed.
bool removeFile(const std::string& path);

}  // namespace systeminfo
