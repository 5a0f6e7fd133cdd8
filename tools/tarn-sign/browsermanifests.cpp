/*
 * Builds native messaging manifests with jsonxx and writes or removes them as tarn.signing.json in
 * each browser's folder. install and uninstall take their folder lists from userFolders or
 * systemFolders and return the files they touched.
 */
#include "browsermanifests.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "filepath.h"
#include "jsonxx.h"

namespace fs = std::filesystem;

namespace browsermanifests {

const char* const hostName = "tarn.signing";
const char* const nativeProgramName = "tarn-signing-browser";
const char* const chromiumExtensionId = "lbpcbmbkkbicmgbmncdleinjojfkdkae";
const char* const firefoxExtensionId = "tarn-signing@tarn-signing";

namespace {

std::string manifestFile(const Folder& folder) {
    return (fs::path(folder.path) / (std::string(hostName) + ".json")).string();
}

}  // namespace

std::vector<Folder> userFolders(const std::string& home) {
    // Folders are joined with fs::path below home, so home "/home/u" gives
    // "/home/u/.mozilla/native-messaging-hosts".
    const fs::path base(home);
    return {
        {"Chromium", Family::chromium, (base / ".config/chromium/NativeMessagingHosts").string()},
        {"Google Chrome", Family::chromium,
         (base / ".config/google-chrome/NativeMessagingHosts").string()},
        {"Firefox", Family::firefox, (base / ".mozilla/native-messaging-hosts").string()},
    };
}

// Uses plain concatenation: root "" gives "/etc/chromium/native-messaging-hosts", and root
// "/tmp/r" gives "/tmp/r/etc/chromium/native-messaging-hosts".
std::vector<Folder> systemFolders(const std::string& root) {
    return {
        {"Chromium", Family::chromium, root + "/etc/chromium/native-messaging-hosts"},
        {"Google Chrome", Family::chromium, root + "/etc/opt/chrome/native-messaging-hosts"},
        {"Firefox", Family::firefox, root + "/usr/lib/mozilla/native-messaging-hosts"},
    };
}

std::string manifestText(Family family, const std::string& program) {
    jsonxx::Object manifest;
    manifest.set("name", hostName);
    manifest.set("description", "tarn-signing: XML signatures for allowed web pages");
    manifest.set("path", program);
    manifest.set("type", "stdio");
    jsonxx::Array allowed;
    // The Chromium family lists an origin built from the extension id under allowed_origins.
    // Firefox lists the bare extension id under allowed_extensions.
    if (family == Family::chromium) {
        allowed << "chrome-extension://" + std::string(chromiumExtensionId) + "/";
        manifest.set("allowed_origins", allowed);
    } else {
        allowed << firefoxExtensionId;
        manifest.set("allowed_extensions", allowed);
    }
    return manifest.json();
}

std::vector<std::string> install(const std::vector<Folder>& folders, const std::string& program) {
    std::vector<std::string> written;
    for (const Folder& folder : folders) {
        std::error_code error;
        // Any failure to create a folder throws at once, and manifests already written to earlier
        // folders stay in place.
        fs::create_directories(folder.path, error);
        if (error)
            throw std::runtime_error("cannot create " + folder.path + ": " + error.message());
        const std::string file = manifestFile(folder);
        filepath::writeAll(file, manifestText(folder.family, program));
        written.push_back(file);
    }
    return written;
}

std::vector<std::string> uninstall(const std::vector<Folder>& folders) {
    std::vector<std::string> removed;
    for (const Folder& folder : folders) {
        const std::string file = manifestFile(folder);
        std::error_code error;
        // A file that is missing or cannot be removed is left out of the result, and no error is
        // reported.
        if (fs::remove(file, error)) removed.push_back(file);
    }
    return removed;
}

}  // namespace browsermanifests
