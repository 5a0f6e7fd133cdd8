/*
 * Keeps one host process and its transport behind a recursive mutex, launching them on demand and
 * replacing a host that has ended. ensureNativeProcessRunning picks standard streams or named
 * pipes, and any failed named-pipe launch falls back to standard streams. The queries and
 * communicator read the shared state under the same lock, which callers may already hold; the
 * mutex is recursive for that reason.
 */
#include "nativeprocesslauncher.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "ionativecommunicator.h"
#include "moduledirectory.h"
#include "namedpipesnativecommunicator.h"
#include "technicalexception.h"

NativeProcessLauncher& NativeProcessLauncher::getInstance() {
    static NativeProcessLauncher instance(hostBesideLibrary());
    return instance;
}

std::string NativeProcessLauncher::hostBesideLibrary() {
    return moduleDirectory() + "/" + hostExecutableName;
}

NativeProcessLauncher::NativeProcessLauncher(std::string hostPath, Transport transport,
                                             std::chrono::milliseconds answerTimeout)
    : hostPath(std::move(hostPath)), transport(transport), answerTimeout(answerTimeout) {}

NativeProcessLauncher::~NativeProcessLauncher() {
    nativeCommunicator.reset();
    nativeProcess.reset();
}

std::unique_lock<std::recursive_mutex> NativeProcessLauncher::lock() {
    return std::unique_lock<std::recursive_mutex>(mutex);
}

bool NativeProcessLauncher::useStdioCommunication() const {
    switch (transport) {
        case Transport::standardStreams:
            return true;
        case Transport::namedPipes:
            return false;
        case Transport::chosenByEnvironment:
            break;
    }
    // An unset variable, or any value other than exactly "Yes", selects named pipes.
    const char* value = std::getenv(transportVariable);
    return value != nullptr && std::strcmp(value, "Yes") == 0;
}

void NativeProcessLauncher::ensureNativeProcessRunning() {
    const auto guard = lock();
    // A live host keeps its transport. Otherwise both are discarded below and a fresh host is
    // started.
    if (nativeProcess && nativeProcess->isRunning()) return;

    nativeCommunicator.reset();
    nativeProcess.reset();
    if (useStdioCommunication()) {
        launchNativeProcessWithStdio();
        return;
    }
    try {
        launchNativeProcessWithNamedPipes();
    } catch (...) {
        launchNativeProcessWithStdio();
    }
}

void NativeProcessLauncher::launchNativeProcessWithStdio() {
    auto communicator = std::make_unique<IONativeCommunicator>();
    communicator->setAnswerTimeout(answerTimeout);
    // The communicator is stored only after startHost succeeds, so a failed start leaves no
    // transport behind.
    nativeProcess = communicator->startHost(hostPath);
    nativeCommunicator = std::move(communicator);
    namedPipesInUse = false;
}

void NativeProcessLauncher::launchNativeProcessWithNamedPipes() {
    nativeProcess = startNativeProcess(hostPath, {namedPipeArgument});
    try {
        // The transport asks the host it belongs to whether it still runs, so that no wait
        // outlasts the host, and uses only pipes that this host serves.
        std::shared_ptr<NativeProcess> host = nativeProcess;
        // The watch is made once and reused by every later named-pipe launch; the communicator
        // only borrows it.
        if (!pipeWatch) pipeWatch = PipeWatch::create();
        auto communicator = std::make_unique<NamedPipesNativeCommunicator>(
            [host] { return host->isRunning(); }, pipeWatch.get(), host->processId());
        communicator->setAnswerTimeout(answerTimeout);
        nativeCommunicator = std::move(communicator);
        namedPipesInUse = true;
    } catch (const TechnicalException&) {
        // The constructor threw, so the host just started is ended rather than left running with
        // no transport.
        terminateNativeProcess();
        throw;
    }
}

void NativeProcessLauncher::terminateNativeProcess() {
    const auto guard = lock();
    nativeCommunicator.reset();
    if (nativeProcess) {
        nativeProcess->terminate();
        nativeProcess.reset();
    }
}

INativeCommunicator& NativeProcessLauncher::communicator() {
    const auto guard = lock();
    if (!nativeCommunicator) throw TechnicalException("Native signing process is not running");
    return *nativeCommunicator;
}

long NativeProcessLauncher::hostProcessId() {
    const auto guard = lock();
    // An ended host that has not yet been replaced still reports its id; only the absence of a
    // host gives 0.
    return nativeProcess ? nativeProcess->processId() : 0;
}

bool NativeProcessLauncher::hostUsesNamedPipes() {
    const auto guard = lock();
    // namedPipesInUse keeps its last value after a terminate, so the process check decides the
    // answer.
    return nativeProcess && namedPipesInUse;
}
