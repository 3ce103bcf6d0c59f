#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <thread>

namespace test_support {

void ProcessEventsFor(std::chrono::milliseconds maxMs) {
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(maxMs);
        return;
    }
    // A loop of its own sleeps until an event comes and also runs the
    // deleteLater() calls made at this level.
    QEventLoop loop;
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

::testing::AssertionResult Eventually(const std::function<bool()>& condition,
                                      std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return ::testing::AssertionFailure()
                   << "the condition did not hold within " << deadline.count() << " ms";
        }
        ProcessEventsFor(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionSuccess();
}

} // namespace test_support
