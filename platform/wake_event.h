// A wake-up call from one thread to another that waits in poll(): Signal
// makes Fd() readable until the waiting thread Drains it. The waiter drains
// before it looks at what it was woken for, so a signal that comes between
// its look and its wait still ends the wait.
#pragma once

namespace platform {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Signal();
    void Drain();
    // Waits up to timeoutMs milliseconds for a signal (true) and drains it;
    // false when the time ran out (or, without a descriptor, after sleeping).
    bool Wait(unsigned timeoutMs);
    // The descriptor to poll for input; -1 when none could be made (the
    // waits then end only by their time-out).
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace platform
