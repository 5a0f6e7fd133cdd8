#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tempdir.h"
#include "wineprefix.h"

// The plug-in installed as a browser would find it: the DLL of the Windows build, a host and the
// allow-list "tarn-signing-ie.json" in one folder of its own, registered with the system's
// regsvr32 in the prefix.
//
//   PluginInstall install(prefix);            // the real host beside the DLL
//   install.registerServer();
//   ... plugin-client ...
//   install.hostProcesses();                  // hosts running from this folder
class PluginInstall {
public:
    static constexpr const char* allowList = R"({"allowed_sites": ["https://*.example.com/*"]})";

    // host: the Windows program to install as tarn-signing.exe (default: the real host).
    explicit PluginInstall(const WinePrefix& prefix, const std::string& host = "");
    // Unregisters the DLL (for the machine), and ends the hosts of this folder.
    ~PluginInstall();
    PluginInstall(const PluginInstall&) = delete;
    PluginInstall& operator=(const PluginInstall&) = delete;

    const std::string& folder() const { return files.path(); }
    std::string dllPath() const { return files.file("tarn-signing-plugin-ie.dll"); }
    std::string hostPath() const { return files.file("tarn-signing.exe"); }

    // regsvr32 [options] DLL, silent; its exit status (0 on success).
    int regsvr32(const std::vector<std::string>& options = {});
    void registerServer();
    void unregisterServer();

    // The hosts (Linux process ids) that run from this folder, with their arguments.
    struct Host {
        pid_t pid;
        std::vector<std::string> arguments;
    };
    std::vector<Host> hostProcesses() const;
    // Kills one, and waits until it is gone. Wine learns of its end a little later.
    static void kill(pid_t pid);
    // Ends the hosts of this prefix through the system (taskkill), as another Windows program
    // would end them: once this returns, every Windows program sees them ended.
    void endHostsThroughTheSystem();

private:
    const WinePrefix& prefix;
    TempDir files{"tarn-plugin-install"};
};
