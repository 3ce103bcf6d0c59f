// Ends the test program when something that holds the GUI thread (a
// programming run, say) does not end in time: no event-loop deadline can
// end it, and a hung test would otherwise wait for CTest's timeout.
//
//   test_support::Watchdog watchdog(std::chrono::seconds(120));
//   QTest::mouseClick(form->NextButton, Qt::LeftButton); // runs to its end
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace test_support {

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!doneChanged_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "the watched step did not end within %lld s\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        doneChanged_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace test_support
