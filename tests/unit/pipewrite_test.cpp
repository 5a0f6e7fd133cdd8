// Writing into a pipe whose reader has gone fails with EPIPE and leaves no SIGPIPE behind,
// even where SIGPIPE still has its default action (ending the process).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/posix/pipewrite.h"

namespace {

bool sigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(PipeWrite, BrokenPipeFailsWithoutSignal) {
    struct sigaction previous {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, &previous);

    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(writeWithoutSigpipe(ends[1], "ab", 2), 2);
    close(ends[0]);
    for (int i = 0; i < 3; ++i) {
        errno = 0;
        EXPECT_EQ(writeWithoutSigpipe(ends[1], "ab", 2), -1);
        EXPECT_EQ(errno, EPIPE);
        EXPECT_FALSE(sigpipePending());
    }
    // The thread's signal mask is as it was.
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
    close(ends[1]);
    sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
