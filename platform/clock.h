// Clocks: the millisecond tick count that wraps at 2^32, sleeping, and the
// wall clock. Tests replace the tick count and the wall clock to reach the
// wrap of the tick counter and fixed time stamps.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC), modulo 2^32.
std::uint32_t TickCount();

// The same clock without the wrap, and never replaced by a test: for time
// limits of system calls, which a frozen tick count must not stop.
std::uint64_t MonotonicMs();

// Sleeps the calling thread for ms milliseconds.
void SleepMs(std::uint32_t ms);

// The current UTC time in 100-nanosecond units since 1601-01-01.
std::uint64_t FileTimeNow();

// The current UTC time in seconds since 1970-01-01.
std::int64_t UnixTimeNow();

// Seconds between 1970-01-01 and 2000-01-01.
inline constexpr std::int64_t kUnixTime2000 = 946684800;

// Test hooks. A null function restores the system clock; each returns the
// function it replaced. Install them before threads that read the clock start.
using TickFunction = std::uint32_t (*)();
using FileTimeFunction = std::uint64_t (*)();
TickFunction SetTickFunction(TickFunction f);
FileTimeFunction SetFileTimeFunction(FileTimeFunction f);

} // namespace platform
