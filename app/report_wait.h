// Waiting on the window's thread for a device's reply without freezing the window.
#pragma once

#include <functional>

inline constexpr int kReplyPollAttempts = 20;
inline constexpr int kReplyPollStepMs = 100;

// Asks `arrived` up to `attempts` times, `stepMs` apart, and returns true as soon as it answers
// true. In between the window keeps painting while user input waits, as in a modal wait, and
// the pointer shows the wait cursor.
bool PollWithRepaint(const std::function<bool()>& arrived, int attempts = kReplyPollAttempts,
    int stepMs = kReplyPollStepMs);
