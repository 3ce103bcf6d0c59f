/*
 * Tests platform::WakeEvent. A signal given before a wait ends it, repeated signals are all
 * drained by that one wait, and a signal from another thread ends a wait in progress.
 */
#include "platform/wake_event.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(WakeEvent, ASignalEndsTheWaitAndIsUsedUp) {
    platform::WakeEvent wake;
    ASSERT_GE(wake.Fd(), 0);
    EXPECT_FALSE(wake.Wait(1)) << "nothing signalled";
    wake.Signal();
    wake.Signal();
    EXPECT_TRUE(wake.Wait(60000)) << "a signal given before the wait ends it";
    EXPECT_FALSE(wake.Wait(1)) << "both signals were drained";
    std::thread other([&] { wake.Signal(); });
    EXPECT_TRUE(wake.Wait(60000)) << "a signal from another thread ends the wait";
    other.join();
}

} // namespace
