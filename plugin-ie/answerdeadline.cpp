/*
 * Rounds the time left up to whole milliseconds, so 0.3 ms left gives 1 rather than an early 0.
 */
#include "answerdeadline.h"

int AnswerDeadline::remainingMs(int cap) const {
    const auto now = Clock::now();
    if (now >= end) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    return left < cap ? static_cast<int>(left) : cap;
}
