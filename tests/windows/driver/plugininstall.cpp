/*
 * Sets up a private folder with copies of the plug-in DLL, a host program and the allow-list, and
 * registers or unregisters the DLL by running regsvr32 silently under Wine. Running hosts are
 * found by scanning /proc for processes whose first command-line word is the Windows path of this
 * folder's host, so hosts started from other folders do not match. The destructor unregisters and
 * kills any such host, whatever the test did before.
 */
#include "plugininstall.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "windowsbuild.h"

namespace fs = std::filesystem;

PluginInstall::PluginInstall(const WinePrefix& prefix, const std::string& host) : prefix(prefix) {
    fs::copy_file(windowsbuild::pluginDll(), dllPath());
    // An empty host picks the real host. Either way the copy is named by hostPath, so finding it
    // by path works the same.
    fs::copy_file(host.empty() ? windowsbuild::host() : host, hostPath());
    writeFile(files.file("tarn-signing-ie.json"), allowList);
}

PluginInstall::~PluginInstall() {
    // Also after a test that registered it some other way, or expected it not to register.
    regsvr32({"/u"});
    for (const Host& host : hostProcesses()) kill(host.pid);
}

int PluginInstall::regsvr32(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"regsvr32", "/s"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The DLL comes last, after /s and any options. For example, {"/u"} gives "regsvr32 /s /u
    // <dll>".
    arguments.push_back(WinePrefix::windowsPath(dllPath()));
    const ProgramRun run = runProgram(WinePrefix::wineProgram(), arguments, prefix.environment());
    return run.status;
}

void PluginInstall::registerServer() {
    if (regsvr32() != 0) throw std::runtime_error("regsvr32 could not register " + dllPath());
}

void PluginInstall::unregisterServer() {
    if (regsvr32({"/u"}) != 0)
        throw std::runtime_error("regsvr32 could not unregister " + dllPath());
}

std::vector<PluginInstall::Host> PluginInstall::hostProcesses() const {
    // A Windows program under Wine names itself by its Windows path.
    const std::string program = WinePrefix::windowsPath(hostPath());
    std::vector<Host> hosts;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only the numeric entries of /proc are processes. Entries such as "self" are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "cmdline");
        std::vector<std::string> words;
        std::string word;
        while (std::getline(file, word, '\0')) words.push_back(word);
        if (words.empty() || words[0] != program) continue;
        std::vector<std::string> arguments;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!words[i].empty()) arguments.push_back(words[i]);
        }
        hosts.push_back(Host{static_cast<pid_t>(std::stol(name)), arguments});
    }
    return hosts;
}

void PluginInstall::endHostsThroughTheSystem() {
    const ProgramRun run =
        prefix.run("taskkill", {"/F", "/IM", fs::path(hostPath()).filename().string()});
    if (run.status != 0) throw std::runtime_error("taskkill failed: " + run.out + run.err);
    // Any host of this folder still listed in /proc is then killed and waited for.
    for (const Host& host : hostProcesses()) kill(host.pid);
}

void PluginInstall::kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    // Not a child of ours: wait until the system has taken it away.
    while (fs::exists("/proc/" + std::to_string(pid))) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The state letter follows the last ')' and one space, because the name in parentheses may
        // itself contain ')' or spaces. For example, "1234 (tarn-signing.e) Z 1 …" has 'Z' at
        // close + 2.
        const auto close = text.rfind(')');
        // The process is not our child, so a zombie may stay in /proc. State Z therefore counts as
        // gone.
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
