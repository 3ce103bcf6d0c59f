// Checks a block's CRC-32 as the box does before it stores the page.
#pragma once

#include <cstdint>

namespace sim {

// bytes: the 264 bytes of a block; true when the CRC in its last four bytes
// (little-endian) is the CRC-32 of the 260 before them.
bool BlockCrcMatches(const std::uint8_t* bytes);

} // namespace sim
