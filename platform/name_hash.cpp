/*
 * Computes SipHash-2-4 over a byte string, either on the raw bytes or with ASCII letters lowered
 * first, under a 128-bit key. SipState holds the four lanes. SipHash packs the bytes into 8-byte
 * little-endian words, feeds each one through Compress, then a last word that carries the leftover
 * bytes and the low byte of the length, and ends with Finish. The process key is drawn once, on
 * first use, from getrandom, with a clock and process-id fallback. HashNameNoCase xors a tweak
 * into the first key half, so each tweak gives a separate hash of the same name.
 */
#include "platform/name_hash.h"

#include "platform/text.h"

#include <cerrno>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

namespace {

// Used only with counts 13, 16, 17, 21 and 32, so both shifts stay within 1 to 63.
std::uint64_t Rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    // Each lane starts from one key half xored with a fixed constant.
    explicit SipState(const SipHashKey& key)
        : v0(key.k0 ^ 0x736f6d6570736575ULL), v1(key.k1 ^ 0x646f72616e646f6dULL),
          v2(key.k0 ^ 0x6c7967656e657261ULL), v3(key.k1 ^ 0x7465646279746573ULL) {}

    void Round() {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    }

    // Two rounds per message word here and four in Finish give the 2 and 4 of SipHash-2-4.
    void Compress(std::uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }

    std::uint64_t Finish() {
        v2 ^= 0xFF;
        Round();
        Round();
        Round();
        Round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// SipHash-2-4 of the bytes, each passed through fold first.
template <typename Fold>
std::uint64_t SipHash(const SipHashKey& key, std::string_view bytes, Fold fold) {
    SipState s(key);
    // Rounds the size down to a multiple of 8: 13 bytes give 8 here, which leaves 5 bytes for the
    // last word.
    const std::size_t whole = bytes.size() & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = 0;
        for (int j = 0; j < 8; ++j) {
            m |= std::uint64_t{fold(bytes[i + static_cast<std::size_t>(j)])} << (8 * j);
        }
        s.Compress(m);
    }
    // The top byte holds the length mod 256, and the leftover bytes fill the low end. For 13
    // bytes, last is 13 << 56 with bytes 8 to 12 in bits 0 to 39. An empty name still compresses
    // one word, 0.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    for (std::size_t i = whole; i < bytes.size(); ++i) {
        last |= std::uint64_t{fold(bytes[i])} << (8 * (i - whole));
    }
    s.Compress(last);
    return s.Finish();
}

// 16 random bytes from the kernel; should it have none to give, the clock
// and the process stand in (still different in every run).
SipHashKey DrawKey() {
    SipHashKey key;
    unsigned char bytes[sizeof key.k0 + sizeof key.k1];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted. EINTR retries, while any
    // other error or a zero count stops the loop and leads to the fallback.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == sizeof bytes) {
        // Bytes 0 to 7 become k0 and bytes 8 to 15 become k1, each in little-endian order.
        for (std::size_t i = 0; i < 8; ++i) {
            key.k0 |= std::uint64_t{bytes[i]} << (8 * i);
            key.k1 |= std::uint64_t{bytes[8 + i]} << (8 * i);
        }
        return key;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    key.k0 = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
             static_cast<std::uint64_t>(now.tv_sec);
    key.k1 = static_cast<std::uint64_t>(getpid()) * 0xC2B2AE3D27D4EB4FULL ^
             reinterpret_cast<std::uintptr_t>(&now);
    return key;
}

const SipHashKey& ProcessKey() {
    // A function-local static: drawn once on the first call, and its initialisation is thread-safe
    // under C++11.
    static const SipHashKey key = DrawKey();
    return key;
}

} // namespace

std::uint64_t SipHash24(const SipHashKey& key, std::string_view bytes) {
    return SipHash(key, bytes, [](char c) { return static_cast<unsigned char>(c); });
}

std::uint64_t HashNameNoCase(std::string_view name, std::uint64_t tweak) {
    // Works on a copy, so the tweak leaves the shared process key unchanged.
    SipHashKey key = ProcessKey();
    key.k0 ^= tweak;
    // Folding inside the hash makes "Key" and "KEY" hash alike without building a lowered copy of
    // the name.
    return SipHash(key, name, [](char c) { return static_cast<unsigned char>(AsciiLower(c)); });
}

} // namespace platform
