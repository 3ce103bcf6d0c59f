#include "library/timeout_counter.h"
#include "platform/clock.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

std::uint32_t g_tick = 0;
std::uint32_t FakeTick() {
    return g_tick;
}

class TimeoutCounterTest : public ::testing::Test {
protected:
    void SetUp() override { old_ = platform::SetTickFunction(&FakeTick); }
    void TearDown() override { platform::SetTickFunction(old_); }
    platform::TickFunction old_ = nullptr;
};

TEST_F(TimeoutCounterTest, EndTickThatWrapsPastZero) {
    g_tick = 0xFFFFFFFFu - 999u; // 2^32 - 1000
    TTimeoutCounter t(3000);
    const struct {
        std::uint32_t tick;
        bool expired;
    } table[] = {
        {0xFFFFFFFFu - 999u, false},
        {0xFFFFFFFFu - 500u, false},
        {0xFFFFFFFFu, false},
        {0, false},
        {1, false},
        {1999, false},
    };
    for (const auto& row : table) {
        g_tick = row.tick;
        EXPECT_EQ(t.Expired(), row.expired) << "tick " << row.tick;
    }
    g_tick = 2000;
    EXPECT_TRUE(t.Expired());
    // Once expired it stays so, even when the tick looks early again.
    for (std::uint32_t tick : {2001u, 0u, 1999u, 0xFFFFFFFFu - 999u}) {
        g_tick = tick;
        EXPECT_TRUE(t.Expired()) << "tick " << tick;
    }
    g_tick = 5000;
    t.Start();
    EXPECT_FALSE(t.Expired());
    g_tick = 7999;
    EXPECT_FALSE(t.Expired());
    g_tick = 8000;
    EXPECT_TRUE(t.Expired());
}

TEST_F(TimeoutCounterTest, EndTickWithoutWrap) {
    g_tick = 100;
    TTimeoutCounter t(50);
    const struct {
        std::uint32_t tick;
        bool expired;
    } table[] = {{100, false}, {149, false}, {150, true}, {151, true}, {120, true}};
    for (const auto& row : table) {
        g_tick = row.tick;
        EXPECT_EQ(t.Expired(), row.expired) << "tick " << row.tick;
    }
}

TEST_F(TimeoutCounterTest, EndingExactlyAtTheWrap) {
    g_tick = 0xFFFFFFFFu - 9u; // ends at tick 0
    TTimeoutCounter t(10);
    g_tick = 0xFFFFFFFFu;
    EXPECT_FALSE(t.Expired());
    g_tick = 0;
    EXPECT_TRUE(t.Expired());
}

// A wait that is looked at only now and then (a timer, a worker that was
// parked) may first look again after the tick count wrapped past zero,
// although its own end tick did not wrap: the time has run out all the same,
// and must not wait for the tick count to come round again (49 days).
TEST_F(TimeoutCounterTest, FirstLookAfterTheTickWrappedPastAnEndThatDidNot) {
    const struct {
        std::uint32_t start;
        std::uint32_t duration;
        std::uint32_t tick;
        bool expired;
    } table[] = {
        {0xFFFFFFFFu - 3499u, 3000, 0xFFFFFFFFu - 501u, false}, // ends at 2^32 - 500
        {0xFFFFFFFFu - 3499u, 3000, 0xFFFFFFFFu - 499u, true},
        {0xFFFFFFFFu - 3499u, 3000, 20, true},
        {0xFFFFFFFFu - 99u, 100, 0, true}, // ends exactly at the wrap
        {0xFFFFFFFFu - 99u, 100, 0xFFFFFFFFu, false},
    };
    for (const auto& row : table) {
        g_tick = row.start;
        TTimeoutCounter t(row.duration);
        g_tick = row.tick;
        EXPECT_EQ(t.Expired(), row.expired) << "start " << row.start << ", tick " << row.tick;
    }
}

TEST_F(TimeoutCounterTest, DurationZeroIsExpiredAtOnceAndAfterEveryStart) {
    g_tick = 1234;
    TTimeoutCounter t(0);
    EXPECT_TRUE(t.Expired());
    t.Start();
    EXPECT_TRUE(t.Expired());
    g_tick = 0xFFFFFFFFu;
    t.Start();
    EXPECT_TRUE(t.Expired());
}

TEST(TimeoutCounter, RunsOnTheSystemTick) {
    TTimeoutCounter t(20);
    const std::uint32_t start = platform::TickCount();
    while (!t.Expired()) {
        platform::SleepMs(1);
    }
    EXPECT_GE(static_cast<std::uint32_t>(platform::TickCount() - start), 20u);
}

} // namespace
