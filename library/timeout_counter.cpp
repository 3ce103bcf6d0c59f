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
    // Distances from the start tick, modulo 2^32: right whether the end
    // tick, the tick count or both wrapped past zero since Start, also when
    // a look comes late (it must come within 49 days).
    const std::uint32_t now = platform::TickCount();
    if (static_cast<std::uint32_t>(now - FStart) < static_cast<std::uint32_t>(FEnd - FStart)) {
        return false;
    }
    FRunning = false;
    return true;
}
