/*
 * Reads CLOCK_MONOTONIC and CLOCK_REALTIME unless a test has installed a replacement through the
 * atomic hooks, which TickCount and FileTimeNow load on every call; MonotonicMs and SleepMs always
 * use the system clock.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

std::atomic<TickFunction> g_tick{nullptr};
std::atomic<FileTimeFunction> g_fileTime{nullptr};

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

} // namespace

std::uint32_t TickCount() {
    if (TickFunction f = g_tick.load(std::memory_order_acquire)) {
        return f();
    }
    // The cast keeps the low 32 bits, so 2^32 + 5 ms reads as 5.
    return static_cast<std::uint32_t>(MonotonicMs());
}

std::uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // tv_sec 5 and tv_nsec 250000000 give 5250 ms; the sub-millisecond rest is dropped.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void SleepMs(std::uint32_t ms) {
    // ms 1500 gives {1 s, 500000000 ns}; after EINTR, nanosleep has stored the time still left in
    // req, so the loop sleeps only the rest.
    timespec req{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

std::uint64_t FileTimeNow() {
    if (FileTimeFunction f = g_fileTime.load(std::memory_order_acquire)) {
        return f();
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // tv_sec 1 and tv_nsec 500 give the 1970 offset plus 10000005 units of 100 ns.
    return kFileTimeUnixEpoch + static_cast<std::uint64_t>(ts.tv_sec) * 10000000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

std::int64_t UnixTimeNow() {
    return static_cast<std::int64_t>((FileTimeNow() - kFileTimeUnixEpoch) / 10000000u);
}

TickFunction SetTickFunction(TickFunction f) {
    return g_tick.exchange(f, std::memory_order_acq_rel);
}

FileTimeFunction SetFileTimeFunction(FileTimeFunction f) {
    return g_fileTime.exchange(f, std::memory_order_acq_rel);
}

} // namespace platform
