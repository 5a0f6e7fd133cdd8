/*
 * Builds the host's transport over named pipes. The constructor creates the input pipe and waits
 * for the parent to connect to it, then does the same for the output pipe. Each step is wrapped so
 * that a PipeError becomes a logged TechnicalException. After that, the channel is the HostPipes
 * object, and readiness checks go to its wait for input. When the parent closes the input pipe,
 * the host pauses for one second before the empty read ends serving.
 */
#include "namedpipescommunicator.h"

#include <log4cplus/loggingmacros.h>

#include <chrono>
#include <thread>

#include "hostloggers.h"
#include "hostpipes.h"
#include "pipename.h"
#include "technicalexception.h"

namespace {

// A function, not a logger: each use calls it for the shared logger.
constexpr auto logger = hostloggers::namedPipesCommunicator;
constexpr auto brokenPipeDelay = std::chrono::milliseconds(1000);

// Runs one set-up step; a failure is logged with the system's code and becomes the
// TechnicalException with the step's text.
template <typename Step>
void setUp(const char* failureText, Step step) {
    try {
        step();
    } catch (const PipeError& e) {
        // An empty error text is skipped, so no blank line is logged.
        if (*e.what() != '\0') LOG4CPLUS_ERROR(logger(), e.what());
        LOG4CPLUS_ERROR(logger(),
                        failureText << ". System error code = " << e.getSystemErrorCode());
        throw TechnicalException(failureText);
    }
}

}  // namespace

NamedPipesCommunicator::NamedPipesCommunicator()
    : FramedCommunicator(logger(), "output pipe"),
      pipes(
          std::make_unique<HostPipes>(buildPipeName("input-pipe"), buildPipeName("output-pipe"))) {
    // The output pipe is created only after the parent has connected to the input pipe, so the
    // parent must open the pipes in that order; each connect waits at most connectTimeoutMs.
    setUp("Failed to create input pipe", [this] { pipes->createInputPipe(); });
    LOG4CPLUS_INFO(logger(), "Waiting for parent process to connect to input pipe");
    setUp("Failed to detect connection from parent process to input pipe",
          [this] { pipes->connectInputPipe(connectTimeoutMs); });
    setUp("Failed to create output pipe", [this] { pipes->createOutputPipe(); });
    LOG4CPLUS_INFO(logger(), "Waiting for parent process to connect to output pipe");
    setUp("Failed to detect connection from parent process to output pipe",
          [this] { pipes->connectOutputPipe(connectTimeoutMs); });
    LOG4CPLUS_INFO(logger(), "Parent process connected to named pipes");
}

NamedPipesCommunicator::~NamedPipesCommunicator() = default;

HostChannel& NamedPipesCommunicator::channel() const {
    return *pipes;
}

bool NamedPipesCommunicator::inputPending(int timeoutMs) const {
    return pipes->waitForInput(timeoutMs);
}

void NamedPipesCommunicator::inputEnded() const {
    // The parent closed the input pipe: nothing more to serve.
    LOG4CPLUS_INFO(logger(), "Parent process closed the input pipe");
    // One second passes before the empty read makes the serving loop end.
    std::this_thread::sleep_for(brokenPipeDelay);
}
