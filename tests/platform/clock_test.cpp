/*
 * Tests the clock hooks. A replaced tick function drives TickCount, and a replaced file-time
 * function drives UnixTimeNow, while MonotonicMs keeps its own source. Each test puts the previous
 * hook back so later tests see the system clock again.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t FixedTick() {
    return 0xFFFFFC18u;
}
std::uint64_t FileTime2000() {
    return 116444736000000000ULL + 946684800ULL * 10000000ULL;
}

TEST(Clock, TickHookReplacesAndRestoresTheSystemTick) {
    const auto old = platform::SetTickFunction(&FixedTick);
    EXPECT_EQ(platform::TickCount(), 0xFFFFFC18u);
    platform::SetTickFunction(old);
    const std::uint32_t a = platform::TickCount();
    platform::SleepMs(5);
    // The difference is taken in 32 bits, so it stays right even if the tick wraps between the two
    // reads.
    EXPECT_GE(static_cast<std::uint32_t>(platform::TickCount() - a), 5u);
}

TEST(Clock, MonotonicTimeRunsOnWhileTheTickIsFrozen) {
    const auto old = platform::SetTickFunction(&FixedTick);
    const std::uint64_t a = platform::MonotonicMs();
    platform::SleepMs(5);
    EXPECT_GE(platform::MonotonicMs() - a, 5u);
    EXPECT_EQ(platform::TickCount(), 0xFFFFFC18u);
    platform::SetTickFunction(old);
}

TEST(Clock, UnixTimeFollowsTheFileTime) {
    const auto old = platform::SetFileTimeFunction(&FileTime2000);
    EXPECT_EQ(platform::UnixTimeNow(), platform::kUnixTime2000);
    platform::SetFileTimeFunction(old);
    EXPECT_GT(platform::UnixTimeNow(), platform::kUnixTime2000);
}

} // namespace
