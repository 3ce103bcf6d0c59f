// The standard CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) that
// guards blocks and section headers.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

// Runs count bytes through the CRC register starting from start; no inversion
// on entry or exit. The standard CRC of some bytes is
// ~Crc32Update(bytes, n, kCrc32Start); chain buffers by passing the previous
// result as start.
std::uint32_t Crc32Update(const void* bytes, std::size_t count, std::uint32_t start);

// The standard CRC-32 of one buffer.
inline std::uint32_t Crc32(const void* bytes, std::size_t count) {
    return ~Crc32Update(bytes, count, kCrc32Start);
}
