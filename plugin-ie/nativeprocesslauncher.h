#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "answerdeadline.h"
#include "inativecommunicator.h"
#include "nativeprocess.h"
#include "pipewatch.h"

// Starts the signing host when none runs, owns it and the transport to it, and ends it
// after a failure. Named pipes are the normal transport ("/np"); standard streams are used
// when chosen, and as the fallback whenever the named-pipe launch fails. A running host is
// reused; an ended one is replaced.
//
// Callers that exchange frames hold lock() for the whole exchange (launch, send, read), so
// callers on several threads never interleave frames on the one transport.
class NativeProcessLauncher {
public:
    enum class Transport {
        chosenByEnvironment,  // standard streams when TARN_USE_STDIO_COMMUNICATION is "Yes"
        namedPipes,           // named pipes, falling back to standard streams
        standardStreams,
    };

    static constexpr const char* namedPipeArgument = "/np";
    static constexpr const char* transportVariable = "TARN_USE_STDIO_COMMUNICATION";

    // The plug-in's launcher: the host beside the plug-in library, transport chosen by the
    // environment before each launch.
    static NativeProcessLauncher& getInstance();
    // Path of the host in the folder that holds the plug-in library.
    static std::string hostBesideLibrary();

    // answerTimeout: how long a transport waits for the host's answer to a request; a host
    // that does not answer in time is ended.
    explicit NativeProcessLauncher(
        std::string hostPath, Transport transport = Transport::chosenByEnvironment,
        std::chrono::milliseconds answerTimeout = AnswerDeadline::defaultLimit);
    // Closes the transport; a running host is not ended (it ends when its input ends or
    // through its idle timeout).
    ~NativeProcessLauncher();
    NativeProcessLauncher(const NativeProcessLauncher&) = delete;
    NativeProcessLauncher& operator=(const NativeProcessLauncher&) = delete;

    std::unique_lock<std::recursive_mutex> lock();

    // Makes sure a host runs and a transport to it exists. Throws TechnicalException.
    void ensureNativeProcessRunning();
    // Discards the transport and ends the host, if any.
    void terminateNativeProcess();
    // The transport to the running host; throws TechnicalException when there is none.
    INativeCommunicator& communicator();

    // Process id of the current host, 0 when there is none.
    long hostProcessId();
    bool hostUsesNamedPipes();

private:
    bool useStdioCommunication() const;
    void launchNativeProcessWithStdio();
    void launchNativeProcessWithNamedPipes();

    std::recursive_mutex mutex;
    std::string hostPath;
    Transport transport;
    std::chrono::milliseconds answerTimeout;
    std::shared_ptr<NativeProcess> nativeProcess;
    std::unique_ptr<INativeCommunicator> nativeCommunicator;
    bool namedPipesInUse = false;
    std::unique_ptr<PipeWatch> pipeWatch;  // made on the first launch over named pipes
};
