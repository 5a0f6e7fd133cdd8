#pragma once

#include <optional>
#include <string>

// A parent's end of the host's named pipes, with raw control over what goes on the wire:
// opens the input pipe (writing), then the output pipe (reading), in the folder that
// holds them.
class FifoClient {
public:
    // Waits up to timeoutMs for the host to create and open each pipe.
    FifoClient(const std::string& folder, int timeoutMs = 30000);
    ~FifoClient();
    FifoClient(const FifoClient&) = delete;
    FifoClient& operator=(const FifoClient&) = delete;

    bool connected() const { return input >= 0 && output >= 0; }
    bool sendRaw(const std::string& bytes);
    bool sendFrame(const std::string& body);
    // One response frame; none when the output ended or the wait ran out first.
    std::optional<std::string> receiveFrame(int timeoutMs = 30000);
    // True when the host closed the output pipe (end of stream) within the wait.
    bool outputEnds(int timeoutMs = 30000);
    void closeInput();
    // Stops reading responses: the host's next write fails.
    void closeOutput();

private:
    int input = -1;
    int output = -1;
};
