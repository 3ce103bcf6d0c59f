/*
 * Keeps one process-wide linear congruential state under a mutex, seeded on the first draw.
 * MakeRandomSeed draws again until the bytes are not uniform, and ResetRandomState forces a fresh
 * seed.
 */
#include "library/random_fill.h"

#include "platform/clock.h"

#include <cstdint>
#include <mutex>

namespace {

// A lock keeps the stream sound if two threads ever write files at once.
std::mutex g_mutex;
std::uint32_t g_state = 0;
bool g_unseeded = true;

bool AllBytesAre(const std::uint8_t* p, std::size_t length, std::uint8_t value) {
    for (std::size_t i = 0; i < length; ++i) {
        if (p[i] != value) {
            return false;
        }
    }
    return true;
}

} // namespace

void XorRandomBytes(void* buffer, std::size_t length) {
    std::lock_guard lock(g_mutex);
    if (g_unseeded) {
        g_unseeded = false;
        // Folds both 32-bit halves of the file time into the tick count.
        const std::uint64_t fileTime = platform::FileTimeNow();
        g_state = platform::TickCount() ^ static_cast<std::uint32_t>(fileTime) ^
                  static_cast<std::uint32_t>(fileTime >> 32);
    }
    auto* p = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned arithmetic wraps modulo 2^32; only the low byte of each state is used.
        g_state = g_state * 214013u + 2531011u;
        p[i] ^= static_cast<std::uint8_t>(g_state & 0xFF);
    }
}

void MakeRandomSeed(void* buffer, std::size_t length) {
    if (length == 0) {
        return;
    }
    auto* p = static_cast<std::uint8_t*>(buffer);
    // Each pass XORs new bytes into the previous result instead of overwriting it.
    do {
        XorRandomBytes(p, length);
    } while (AllBytesAre(p, length, 0x00) || AllBytesAre(p, length, 0xFF));
}

void ResetRandomState() {
    std::lock_guard lock(g_mutex);
    g_unseeded = true;
    g_state = 0;
}
