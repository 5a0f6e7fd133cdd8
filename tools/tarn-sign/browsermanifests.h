#pragma once

#include <string>
#include <vector>

// The native messaging manifests that let the browsers start the extension's native
// program: one for Chromium and Google Chrome (the extension's origin may start it), one for
// Firefox (the extension's id may start it), in the folders each browser reads.
namespace browsermanifests {

// The name the extension connects to; also the manifests' file name without ".json".
extern const char* const hostName;
// File name of the native program, installed beside tarn-sign and the host.
extern const char* const nativeProgramName;
// The extension's id in Chromium and Chrome (from the fixed key of its manifest.json).
extern const char* const chromiumExtensionId;
// The extension's id in Firefox (browser_specific_settings.gecko.id).
extern const char* const firefoxExtensionId;

enum class Family { chromium, firefox };

struct Folder {
    std::string browser;  // "Chromium", "Google Chrome", "Firefox"
    Family family;
    std::string path;
};

// The per-user folders below home.
std::vector<Folder> userFolders(const std::string& home);
// The system-wide folders below root ("" for the system itself).
std::vector<Folder> systemFolders(const std::string& root);

// The manifest text for a browser family; program is the native program's absolute path.
std::string manifestText(Family family, const std::string& program);

// Writes the manifest into each folder (creating folders) and returns the files written.
// Throws std::runtime_error naming the file that could not be written.
std::vector<std::string> install(const std::vector<Folder>& folders, const std::string& program);
// Removes the manifests from each folder and returns the files removed.
std::vector<std::string> uninstall(const std::vector<Folder>& folders);

}  // namespace browsermanifests
