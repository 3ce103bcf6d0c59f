// Header scrambling. Bytes 16 to 263 of a section header are stored
// scrambled when its seed (offset 12) is nonzero: first XORed with a fixed
// table, then chained word by word. With T_0 the seed and T_k the k-th u32
// after the table step, the stored word is S_k = T_k ^ (T_(k-1) * MUL + INC).
// Firmware sections use MUL 69069, INC 1013904223 and the firmware table;
// data sections MUL 1664525, INC 152193325 and the data table.
#pragma once

#include "library/bootloader_header.h"

#include <array>
#include <cstdint>

inline constexpr std::size_t kScramblingTableSize = kBlockSize - hdr::kFields; // 248

extern const std::array<std::uint8_t, kScramblingTableSize> kFirmwareScramblingTable;
extern const std::array<std::uint8_t, kScramblingTableSize> kDataScramblingTable;

enum class TSectionKind { Firmware, Data };

// Plain fields to stored form, with the header's own seed; nothing when the
// seed is 0. Magic, block count, CRC and seed are not touched.
void ScrambleHeader(s_BL_Header& header, TSectionKind kind);

// Stored fields back to plain form; nothing when the seed is 0.
void RestoreHeader(s_BL_Header& header, TSectionKind kind);
