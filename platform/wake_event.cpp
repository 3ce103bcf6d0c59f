/*
 * Wraps an eventfd counter. Signal adds one to it, and Drain reads it, which empties the whole
 * count. Wait polls it up to the time-out and drains it when it wakes. Each call first checks for
 * a descriptor, so when none could be made, Wait just sleeps for its time.
 */
#include "platform/wake_event.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

namespace platform {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void WakeEvent::Signal() {
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // A full counter is still readable: a failed write loses nothing.
        [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    }
}

void WakeEvent::Drain() {
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        // One read returns the whole counter and zeroes it, so any number of earlier Signals end
        // in one wake-up.
        [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
    }
}

bool WakeEvent::Wait(unsigned timeoutMs) {
    if (fd_ < 0) {
        // Example: 2500 ms becomes 2 s plus 500000000 ns.
        const timespec pause{static_cast<time_t>(timeoutMs / 1000),
                             static_cast<long>(timeoutMs % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    const bool signalled = ::poll(&p, 1, static_cast<int>(timeoutMs)) > 0;
    if (signalled) {
        Drain();
    }
    return signalled;
}

} // namespace platform
