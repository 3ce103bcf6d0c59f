/*
 * Reads the stored CRC from bytes 260 to 263, lowest byte first, and compares it with Crc32 over
 * bytes 0 to 259.
 */
#include "sim/block_check.h"

#include "library/crc32.h"

namespace sim {

bool BlockCrcMatches(const std::uint8_t* bytes) {
    const std::uint32_t stored = bytes[260] | (static_cast<std::uint32_t>(bytes[261]) << 8) |
                                 (static_cast<std::uint32_t>(bytes[262]) << 16) |
                                 (static_cast<std::uint32_t>(bytes[263]) << 24);
    return Crc32(bytes, 260) == stored;
}

} // namespace sim
