/*
 * Installs a SIGALRM handler that does nothing, without SA_RESTART, and a real-time timer
 * repeating every 100 ms, saving the previous handler and timer. The destructor puts the timer
 * back before the handler, so no alarm of this object arrives under the earlier handler.
 */
#include "waitinterrupter.h"

namespace {

constexpr suseconds_t intervalMicroseconds = 100000;

void interrupt(int) {}

}  // namespace

WaitInterrupter::WaitInterrupter() {
    struct sigaction action {};
    action.sa_handler = interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the waiting call returns EINTR
    sigaction(SIGALRM, &action, &previousAction);
    itimerval timer{};
    timer.it_interval.tv_usec = intervalMicroseconds;
    timer.it_value.tv_usec = intervalMicroseconds;
    setitimer(ITIMER_REAL, &timer, &previousTimer);
}

WaitInterrupter::~WaitInterrupter() {
    setitimer(ITIMER_REAL, &previousTimer, nullptr);
    sigaction(SIGALRM, &previousAction, nullptr);
}
