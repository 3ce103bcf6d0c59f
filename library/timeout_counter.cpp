#include "library/timeout_counter.h"

#include "platform/clock.h"

TTimeoutCounter::TTimeoutCounter(std::uint32_t milliseconds) : FDuration(milliseconds) {
    if (FDuration != 0) {
        Start();
    }
}

void TTimeoutCounter::Start() {
    FRunning = true;
    FStart = platform::TickCount();
    FEnd = FStart + FDuration;
}

bool TTimeoutCounter::Expired() {
    if (!FRunning) {
        return true;
    }
    const std::uint32_t now = platform::TickCount();
    if (now < FEnd) {
        return false;
    }
    // The end tick wrapped past zero and the tick count has not wrapped yet.
    if (FEnd < FStart && now >= FStart) {
        return false;
    }
    FRunning = false;
    return true;
}
