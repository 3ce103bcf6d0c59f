/*
 * Builds the 256-entry table for the reflected CRC-32 at compile time, then folds bytes through it
 * one at a time.
 */
#include "library/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x77073096u);

} // namespace

std::uint32_t Crc32Update(const void* bytes, std::size_t count, std::uint32_t start) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < count; ++i) {
        // Indexes by the low byte of register XOR input and shifts the register right by eight:
        // the reflected table-driven step.
        crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}
