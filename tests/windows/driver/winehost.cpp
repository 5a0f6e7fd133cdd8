/*
 * Starts the Windows signing host and its test helpers as Wine processes in a given prefix. Every
 * starter goes through startWindowsProgram, which runs the wine program with the Windows
 * executable as its first argument and the environment that prefix.environment builds from the
 * extra variables. Over standard streams the host is started by host-relay in stdio mode; with
 * named pipes the host runs with /np, and a separate host-relay in pipes mode acts as its parent.
 */
#include "winehost.h"

#include <filesystem>

#include "responsetexts.h"
#include "windowsbuild.h"

namespace winehost {

namespace {

std::unique_ptr<HostProcess> startWindowsProgram(
    const WinePrefix& prefix, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment) {
    HostProcess::Options options;
    options.executable = WinePrefix::wineProgram();
    options.arguments = arguments;
    options.environment = prefix.environment(environment);
    return std::make_unique<HostProcess>(options);
}

}  // namespace

std::unique_ptr<HostProcess> startOverStandardStreams(
    const WinePrefix& prefix, const std::map<std::string, std::string>& environment) {
    return startWindowsProgram(prefix,
                               {windowsbuild::testProgram("host-relay"), "stdio",
                                WinePrefix::windowsPath(windowsbuild::host())},
                               environment);
}

std::unique_ptr<HostProcess> startWithNamedPipes(
    const WinePrefix& prefix, const std::map<std::string, std::string>& environment) {
    return startWindowsProgram(prefix, {windowsbuild::host(), "/np"}, environment);
}

std::unique_ptr<HostProcess> connectToNamedPipes(const WinePrefix& prefix,
                                                 const std::string& securityFile,
                                                 int outputDelayMs) {
    // The delay is always passed; with the default of 0, host-relay reads the output pipe at once.
    std::vector<std::string> arguments = {windowsbuild::testProgram("host-relay"), "pipes",
                                          "--output-delay", std::to_string(outputDelayMs)};
    // An empty securityFile leaves out --security, so no descriptor text is written.
    if (!securityFile.empty()) {
        arguments.push_back("--security");
        arguments.push_back(WinePrefix::windowsPath(securityFile));
    }
    return startWindowsProgram(prefix, arguments, {});
}

std::unique_ptr<HostProcess> holdInputPipe(const WinePrefix& prefix) {
    return startWindowsProgram(prefix, {windowsbuild::testProgram("host-relay"), "hold-input"}, {});
}

std::string versionResponse() {
    // A 32-bit prefix: the host runs on 32-bit Windows.
    return responsetexts::versionResponse(prefixWindowsName, "x86", installLocation());
}

std::string logPath(const WinePrefix& prefix) {
    return prefix.profileFolder() + "/tarn-signing.log";
}

std::string installLocation() {
    // The folder holding tarn-signing.exe, given as a Windows path to match what the host reports.
    return WinePrefix::windowsPath(std::filesystem::path(windowsbuild::host()).parent_path());
}

}  // namespace winehost
