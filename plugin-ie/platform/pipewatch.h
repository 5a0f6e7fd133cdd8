#pragma once

#include <memory>

// Waits for the host's pipes to appear: wakes as soon as the system tells of a change where
// they are made, so that no fixed sleep stands between the host creating a pipe and its
// parent opening it. Kept for as long as the launcher lives (making one can be cheap, letting
// one go is not).
class PipeWatch {
public:
    static std::unique_ptr<PipeWatch> create();

    virtual ~PipeWatch() = default;
    // Waits at most timeoutMs for a change; may return early.
    virtual void waitForChange(int timeoutMs) = 0;
};
