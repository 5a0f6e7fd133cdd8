// Windows tells nobody when a named pipe is created: the wait for the host's pipes sleeps
// for short steps instead.
#include "pipewatch.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr int stepMs = 5;

class SleepingPipeWatch : public PipeWatch {
public:
    void waitForChange(int timeoutMs) override {
        Sleep(static_cast<DWORD>(std::max(0, std::min(timeoutMs, stepMs))));
    }
};

}  // namespace

std::unique_ptr<PipeWatch> PipeWatch::create() {
    return std::make_unique<SleepingPipeWatch>();
}
