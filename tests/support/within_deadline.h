// Runs a call that must return by itself (a read that could block on a
// pipe, a wait for a child) on another thread, and ends the test program
// with a failure when it has not returned within the deadline: the thread
// cannot be stopped, and a hung test would otherwise wait for CTest's
// timeout, or for ever when the program runs on its own.
//
//   EXPECT_FALSE(test_support::WithinDeadline([&] { return file.Load(fifo); }));
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <utility>

namespace test_support {

template <typename F>
auto WithinDeadline(F f, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    auto future = std::async(std::launch::async, std::move(f));
    if (future.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after " << deadline.count() << " s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return future.get();
}

} // namespace test_support
