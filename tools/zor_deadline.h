// How long ZOR's tests, the bench and the demo's road wait for anything (a
// window to come up or become active, a box to appear, TORVIK to end, ZOR to
// unlock) before they give up: generous, as sanitized builds on a busy
// machine are slow, and below CTest's limit of a widget test, so that a hang
// fails where it happens. Plain C++: the tests without a window use it too.
#pragma once

#include <chrono>

namespace tools {

inline constexpr std::chrono::milliseconds kDeadline{30000};
// The same for Qt's waits, which take milliseconds as an int.
inline constexpr int kDeadlineMs = static_cast<int>(kDeadline.count());

} // namespace tools
