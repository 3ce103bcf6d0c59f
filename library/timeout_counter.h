// TTimeoutCounter: a millisecond time-out on the tick count
// (platform::TickCount), correct when its end tick wraps past zero.
//
// A wait is written as: make a counter with the duration (it starts at
// once), then loop until Expired() or the awaited event; a further wait of
// the same duration calls Start() again. One thread per counter.
#pragma once

#include <cstdint>

class TTimeoutCounter {
public:
    // Starts at once unless milliseconds is 0; with 0 the counter is created
    // not running (and so expired).
    explicit TTimeoutCounter(std::uint32_t milliseconds);

    // (Re)starts the time-out from now.
    void Start();

    // True when the time-out has run out or the counter is not running. Once
    // true it stays true until the next Start().
    bool Expired();

private:
    bool FRunning = false;
    std::uint32_t FStart = 0;
    std::uint32_t FEnd = 0; // FStart + FDuration modulo 2^32
    std::uint32_t FDuration = 0;
};
