/*
 * Checks that RestoreDefaultChildSignal puts SIGCHLD back to its default disposition when the
 * process starts with it ignored, then restores the test runner's own setting.
 */
#include "platform/child_signal.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(ChildSignal, AnInheritedIgnoreIsResetToTheDefault) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    platform::RestoreDefaultChildSignal();
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGCHLD, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    sigaction(SIGCHLD, &previous, nullptr);
}

} // namespace
