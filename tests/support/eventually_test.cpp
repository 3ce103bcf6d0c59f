// Waiting while Qt works: events from other threads reach the test during the
// wait, and a condition that never holds ends the wait with a failure.
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Eventually, ProcessesEventsWhileItWaits) {
    // Set only when the GUI thread handles the worker's queued call.
    bool delivered = false;
    std::thread worker([&delivered] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    });
    worker.join();
    EXPECT_TRUE(test_support::Eventually([&] { return delivered; }));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    EXPECT_TRUE(test_support::Eventually([&] { return ticks >= 3; }));
}

TEST(Eventually, AConditionThatHoldsAlreadyNeedsNoWait) {
    int checks = 0;
    EXPECT_TRUE(test_support::Eventually([&] { return ++checks > 0; }, 0ms));
    EXPECT_EQ(checks, 1);
}

TEST(Eventually, FailsWhenTheDeadlinePasses) {
    int checks = 0;
    const ::testing::AssertionResult result =
        test_support::Eventually([&] { return ++checks < 0; }, 50ms);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("within 50 ms"), std::string::npos)
        << result.message();
    EXPECT_GT(checks, 1);
}

} // namespace
