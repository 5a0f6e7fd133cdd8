#pragma once

#include <map>
#include <memory>
#include <string>

#include "hostprocess.h"
#include "wineprefix.h"

// The signing host of the Windows build, run under Wine as its parents start it. The returned
// processes speak frames on their standard input and output like the host itself; their exit
// status is the host's where the host is their child.
namespace winehost {

// The host over its standard streams: host-relay starts it with anonymous pipes as its
// standard input and output (as the plug-in does) and relays the frames; the exit status is
// the host's.
std::unique_ptr<HostProcess> startOverStandardStreams(
    const WinePrefix& prefix, const std::map<std::string, std::string>& environment = {});
// The host with "/np": it makes its named pipes and waits for its parent on them. Its standard
// streams carry nothing.
std::unique_ptr<HostProcess> startWithNamedPipes(
    const WinePrefix& prefix, const std::map<std::string, std::string>& environment = {});
// The parent on the host's named pipes (host-relay pipes): opens them as soon as they are
// there and relays the frames; when securityFile is given, the input pipe's security
// descriptor text is written there; it starts reading the output pipe outputDelayMs after
// opening it. Its status is 0 once the host's output pipe has ended.
std::unique_ptr<HostProcess> connectToNamedPipes(const WinePrefix& prefix,
                                                 const std::string& securityFile = "",
                                                 int outputDelayMs = 0);

// A parent that stops half way: it opens only the host's input pipe and holds it until its
// input is closed.
std::unique_ptr<HostProcess> holdInputPipe(const WinePrefix& prefix);

// The Windows version a prefix made by make-wine-prefix reports, as "os" names it.
constexpr const char* prefixWindowsName = "Windows 10";
// The whole "version" answer of the host in such a prefix, byte for byte.
std::string versionResponse();

// The log file of the host in the prefix's profile folder.
std::string logPath(const WinePrefix& prefix);
// The host's folder as "install_location" names it.
std::string installLocation();

}  // namespace winehost
