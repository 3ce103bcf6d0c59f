// Blocks and pages. Everything stored in a bootloader file or sent to a
// device's bootloader is cut into blocks of kBlockSize (264) bytes: a page
// number, a sequence number, kPageSize (256) bytes of payload and a CRC-32 of
// the first 260 bytes. A data section is an index block followed by page
// blocks; to combine data sections the blocks are unpacked into memory pages
// with a presence flag per byte, combined at page level and packed again.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

inline constexpr std::size_t kBlockSize = 264;
inline constexpr std::size_t kPageSize = 256;
inline constexpr std::uint32_t kIndexBlockMagic = 0xFEA49B43u;

// One block, file and wire format (little-endian, no padding).
struct s_BL_Block {
    std::uint16_t page = 0;     // low 16 bits of the page number; 0 in the index block
    std::uint16_t sequence = 0; // 1 for the first page block of a data section; 0 in the index
    std::uint8_t data[kPageSize] = {};
    std::uint32_t crc = 0; // CRC-32 of bytes 0 to 259

    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(this); }
};
static_assert(sizeof(s_BL_Block) == kBlockSize);
static_assert(std::is_trivially_copyable_v<s_BL_Block> && std::is_standard_layout_v<s_BL_Block>);
static_assert(std::endian::native == std::endian::little,
              "blocks are held in their file byte order; a big-endian host needs byte swapping");

using TBL_BlockVector = std::vector<s_BL_Block>;

// One memory page: number (device address >> 8), data, and a flag per byte
// (0xFF present, 0x00 absent; any nonzero flag counts as present).
struct TBL_Page {
    std::uint32_t page = 0;
    std::uint8_t data[kPageSize] = {};
    std::uint8_t valid[kPageSize] = {};
};

// Pages in block order, or in ascending page order after a merge.
using TBL_PageVector = std::vector<TBL_Page>;

// The CRC a block should carry: CRC-32 of its first 260 bytes.
std::uint32_t BlockCrc(const s_BL_Block& block);

// Stores BlockCrc in the block.
void FinishBlock(s_BL_Block& block);

// Sets every byte of the block to 0.
void ClearBlock(s_BL_Block& block);

// Index block fields: the magic, the OR of SectorBitForPage over the pages of
// the section, and the number of page blocks that follow.
std::uint32_t IndexMagic(const s_BL_Block& block);
std::uint16_t IndexSectorMask(const s_BL_Block& block);
std::uint16_t IndexPageCount(const s_BL_Block& block);
void SetIndexSectorMask(s_BL_Block& block, std::uint16_t mask);
void SetIndexPageCount(s_BL_Block& block, std::uint16_t count);

// Writes the index magic, then the block's CRC.
void FinishIndexBlock(s_BL_Block& block);

// The sector bit of the address region holding a page (0 outside them).
std::uint16_t SectorBitForPage(std::uint32_t page);

// Replaces pages with the page blocks of a data section's block list (the
// index block is skipped unread); every byte is present.
void BuildPages(TBL_PageVector& pages, const TBL_BlockVector& blocks);

// Overlays the present bytes of b on a, appending pages that a lacks, then
// sorts a stably by page number.
void MergePages(TBL_PageVector& a, const TBL_PageVector& b);

// Replaces blocks with an index block followed by one block per page, in
// page-list order, numbered from 1. Absent bytes go out as their data byte.
void BuildBlocks(const TBL_PageVector& pages, TBL_BlockVector& blocks);
