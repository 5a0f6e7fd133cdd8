/*
 * Exercises the IdleTimer singleton: its timeout is clamped to at least 3000 ms, a NaN request is
 * ignored, and its stop/start state governs hasExpired and remainingMs. The singleton outlives
 * each test, so the fixture saves the timeout first and afterwards restores it and stops the
 * timer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "idletimer.h"

namespace {

class IdleTimerTest : public ::testing::Test {
protected:
    void SetUp() override { saved = IdleTimer::getInstance().getTimeoutMs(); }
    void TearDown() override {
        IdleTimer::getInstance().setTimeoutMs(saved);
        IdleTimer::getInstance().stop();
    }
    double saved = 0;
};

TEST_F(IdleTimerTest, TimeoutIsNeverBelowTheMinimum) {
    IdleTimer& timer = IdleTimer::getInstance();
    const struct {
        double requested, expected;
    } rows[] = {{1000, 3000}, {-5, 3000},       {0, 3000},        {2999.9, 3000},
                {3000, 3000}, {3000.5, 3000.5}, {600000, 600000}, {-INFINITY, 3000}};
    for (const auto& row : rows) {
        timer.setTimeoutMs(row.requested);
        EXPECT_EQ(timer.getTimeoutMs(), row.expected) << row.requested;
    }
}

TEST_F(IdleTimerTest, NotANumberLeavesTheTimeoutAsItWas) {
    IdleTimer& timer = IdleTimer::getInstance();
    timer.setTimeoutMs(5000);
    timer.setTimeoutMs(NAN);
    EXPECT_EQ(timer.getTimeoutMs(), 5000);
}

TEST_F(IdleTimerTest, StoppedTimerNeverExpiresAndStartedOneHasTimeLeft) {
    IdleTimer& timer = IdleTimer::getInstance();
    timer.setTimeoutMs(3000);
    timer.stop();
    EXPECT_FALSE(timer.hasExpired());
    // A stopped timer reports the whole timeout as remaining.
    EXPECT_EQ(timer.remainingMs(), 3000);
    timer.start();
    EXPECT_FALSE(timer.hasExpired());
    EXPECT_GT(timer.remainingMs(), 0);
    EXPECT_LE(timer.remainingMs(), 3000);
}

}  // namespace
