// Waiting in a widget test: Qt's events keep flowing (signals from worker
// threads, timers, window activation) while a condition is awaited, and the
// wait ends at a deadline with a failure instead of hanging the test run.
//
//   ASSERT_TRUE(test_support::Eventually([&] { return window.Connected(); }))
//       << "the wizard never reached the box";
#pragma once

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace test_support {

// The time a widget test waits for anything (a box to appear, a window to
// change) before it fails: generous, as sanitized builds on a busy machine
// are slow. A passing test never waits for it.
inline constexpr std::chrono::milliseconds kGuiDeadline{20000};

// Processes Qt events until condition() holds (checked first without
// waiting). A failure, saying how long it waited, when the deadline passes.
::testing::AssertionResult Eventually(const std::function<bool()>& condition,
                                      std::chrono::milliseconds deadline = kGuiDeadline);

// Processes Qt events for a moment (at most about maxMs), waiting for one to
// come when none is pending.
void ProcessEventsFor(std::chrono::milliseconds maxMs);

} // namespace test_support
