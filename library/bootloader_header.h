// The 264-byte records of a bootloader file other than blocks: the section
// header (s_BL_Header) that opens a firmware or a data section, and the image
// header (s_BL_ImageHeader) that opens a combined file. All numbers are
// little-endian; the named offsets below say where each field lives.
//
// A section header: magic, block count, CRC, seed, then 248 bytes of fields
// (offsets 16 to 263) that are stored scrambled when the seed is nonzero.
// A range whose minimum is 0 and a value/mask pair whose mask is 0 place no
// restriction.
#pragma once

#include "library/blocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint32_t kArchiveMagic = 0x12D9CBE8u;
inline constexpr std::uint32_t kImageMagic = 0x13D9CBE8u;
inline constexpr std::uint32_t kFirmwareMagic = 0x14D9CBE8u;
inline constexpr std::uint32_t kDataMagic = 0x15D9CBE8u;

// The most blocks one section may have.
inline constexpr std::uint32_t kMaxSectionBlocks = 4096;

namespace hdr {
// Every section header.
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kBlockCount = 4;
inline constexpr std::size_t kCrc = 8;   // over bytes 12..263 as stored, then the blocks
inline constexpr std::size_t kSeed = 12; // 0 = fields stored plain
inline constexpr std::size_t kFields = 16;

// Firmware section: the firmware's identity (u16 values, D u32).
inline constexpr std::size_t kFwA = 16;
inline constexpr std::size_t kFwF = 18;
inline constexpr std::size_t kFwV1 = 20;
inline constexpr std::size_t kFwV2 = 22;
inline constexpr std::size_t kFwV3 = 24;
inline constexpr std::size_t kFwB = 26;
inline constexpr std::size_t kFwD = 28;
inline constexpr std::size_t kFwName = 32; // NUL-terminated, at most 71 characters
inline constexpr std::size_t kFwNameSize = 72;

// Data section: which firmware the data fit.
inline constexpr std::size_t kDataAMin = 16; // u16 range
inline constexpr std::size_t kDataAMax = 18;
inline constexpr std::size_t kDataFValue = 20; // u16 value/mask
inline constexpr std::size_t kDataFMask = 22;
inline constexpr std::size_t kDataVersionMin = 24; // u64: V1.V2.V3.B, V1 most significant
inline constexpr std::size_t kDataVersionMax = 32;
inline constexpr std::size_t kDataBMin = 40; // u16 range
inline constexpr std::size_t kDataBMax = 42;
inline constexpr std::size_t kDataDMin = 44; // u32 range
inline constexpr std::size_t kDataDMax = 48;
inline constexpr std::size_t kDataTimeStamp = 52; // seconds since 2000-01-01 UTC, 0 = none
inline constexpr std::size_t kDataTitle = 56;     // NUL-terminated, at most 79 characters
inline constexpr std::size_t kDataTitleSize = 80;
inline constexpr std::size_t kReservedMin = 158; // u32 pair combined like a range
inline constexpr std::size_t kReservedMax = 162;

// Both kinds: which devices the section fits (u32 each).
inline constexpr std::size_t kDevIMin = 166;
inline constexpr std::size_t kDevIMax = 170;
inline constexpr std::size_t kDevDMin = 174;
inline constexpr std::size_t kDevDMax = 178;
inline constexpr std::size_t kDevHMin = 182;
inline constexpr std::size_t kDevHMax = 186;
inline constexpr std::size_t kDevFValue = 190;
inline constexpr std::size_t kDevFMask = 194;
inline constexpr std::size_t kDevVMin = 198;
inline constexpr std::size_t kDevVMax = 202;
inline constexpr std::size_t kDevMMin = 206;
inline constexpr std::size_t kDevMMax = 210;
inline constexpr std::size_t kDevCMin = 214;
inline constexpr std::size_t kDevCMax = 218;

// Image header of a combined file: section block count + 1, 0 = absent.
inline constexpr std::size_t kImageFirmware = 4;
inline constexpr std::size_t kImageData = 8;
} // namespace hdr

// kBlockSize bytes with little-endian accessors. Offsets must lie inside the
// record.
struct TBL_Record {
    std::uint8_t bytes[kBlockSize] = {};

    std::uint16_t U16(std::size_t offset) const;
    std::uint32_t U32(std::size_t offset) const;
    std::uint64_t U64(std::size_t offset) const;
    void SetU16(std::size_t offset, std::uint16_t value);
    void SetU32(std::size_t offset, std::uint32_t value);
    void SetU64(std::size_t offset, std::uint64_t value);

    // The NUL-terminated text in bytes [offset, offset + size); without a NUL
    // it is cut to size - 1 characters, never read past the field.
    std::string Text(std::size_t offset, std::size_t size) const;
    // Fills the field with zeros and stores at most size - 1 characters.
    void SetText(std::size_t offset, std::size_t size, std::string_view text);

    bool operator==(const TBL_Record&) const = default;
};

struct s_BL_Header : TBL_Record {
    std::uint32_t Magic() const { return U32(hdr::kMagic); }
    std::uint32_t BlockCount() const { return U32(hdr::kBlockCount); }
    std::uint32_t Crc() const { return U32(hdr::kCrc); }
    std::uint32_t Seed() const { return U32(hdr::kSeed); }
};

struct s_BL_ImageHeader : TBL_Record {};

// The CRC a section header carries: complement of the CRC register run over
// header bytes 12 to 263 as stored, then over every block in order.
std::uint32_t SectionCrc(const s_BL_Header& stored, const TBL_BlockVector& blocks);
