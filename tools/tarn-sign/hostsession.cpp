/*
 * Starts the signing host and talks to it through NativeProcessLauncher. The constructor picks the
 * host path and maps the command line's transport, where environment means the launcher decides.
 * exchange holds the launcher's lock, starts the host if needed, sends one message and reads one
 * reply.
 */
#include "hostsession.h"

#include "baseexception.h"

namespace {

NativeProcessLauncher::Transport launcherTransport(CommandLine::Transport transport) {
    switch (transport) {
        case CommandLine::Transport::namedPipes:
            return NativeProcessLauncher::Transport::namedPipes;
        case CommandLine::Transport::standardStreams:
            return NativeProcessLauncher::Transport::standardStreams;
        case CommandLine::Transport::environment:
            break;
    }
    return NativeProcessLauncher::Transport::chosenByEnvironment;
}

}  // namespace

HostSession::HostSession(const std::string& hostPath, CommandLine::Transport transport)
    : launcher(hostPath.empty() ? NativeProcessLauncher::hostBesideLibrary() : hostPath,
               launcherTransport(transport)) {}

std::string HostSession::exchange(const std::string& request) {
    auto guard = launcher.lock();
    try {
        launcher.ensureNativeProcessRunning();
        launcher.communicator().sendMessage(request);
        return launcher.communicator().readMessage();
    } catch (const BaseException&) {
        launcher.terminateNativeProcess();
        throw;
    }
}
