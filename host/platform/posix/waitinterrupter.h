#pragma once

#include <signal.h>
#include <sys/time.h>

// While it lives, interrupts a blocking system call of this process every 100 milliseconds
// (a timer signal whose handler does nothing and does not restart the call), so that a wait
// that has no time limit of its own, such as opening a FIFO, can look at its deadline.
class WaitInterrupter {
public:
    WaitInterrupter();
    ~WaitInterrupter();
    WaitInterrupter(const WaitInterrupter&) = delete;
    WaitInterrupter& operator=(const WaitInterrupter&) = delete;

private:
    struct sigaction previousAction {};
    itimerval previousTimer{};
};
