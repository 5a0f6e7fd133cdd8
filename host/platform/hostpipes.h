#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "hostchannel.h"

// A failed operation on the host's pipes: the system's error code, and a text for the log
// (it may be empty when the code says everything).
class PipeError : public std::runtime_error {
public:
    PipeError(int systemErrorCode, const std::string& detail)
        : std::runtime_error(detail), systemErrorCode(systemErrorCode) {}
    int getSystemErrorCode() const { return systemErrorCode; }

private:
    int systemErrorCode;
};

// The host's ends of its two named pipes: the input pipe carries requests from the parent,
// the output pipe responses to it. Only one host per user holds the pipes at a time.
// The set-up steps throw PipeError on failure. Once connected, the pipes are a byte channel:
// reads take requests from the input pipe, writes put responses into the output pipe.
// The destructor closes and removes the pipes.
class HostPipes : public HostChannel {
public:
    HostPipes(const std::string& inputName, const std::string& outputName);
    ~HostPipes() override;
    HostPipes(const HostPipes&) = delete;
    HostPipes& operator=(const HostPipes&) = delete;

    void createInputPipe();
    // Waits until the parent has opened the input pipe, at most timeoutMs (then PipeError
    // with the system's timeout code).
    void connectInputPipe(int timeoutMs);
    void createOutputPipe();
    // Waits until the parent has opened the output pipe, at most timeoutMs.
    void connectOutputPipe(int timeoutMs);

    // Waits at most timeoutMs for bytes, the end of the input or an error to be waiting on
    // the input pipe; true when one of them is.
    bool waitForInput(int timeoutMs);
    // A count of 0 without an error code: the parent closed the input pipe.
    Transfer read(char* buffer, std::size_t size) override;
    Transfer write(const char* data, std::size_t size) override;
    void setDeadline(Deadline deadline) override;

private:
    struct State;
    std::unique_ptr<State> state;
};
