/*
 * Helpers for the fixed-size blocks of a bootloader file. Each block's CRC-32 covers its first 260
 * bytes and is stored at offset 260. An index block also carries a magic value, a sector mask and
 * a page count at offsets 4, 8 and 10. BuildPages turns blocks after the first (index) block into
 * pages, and MergePages lays one page list over another. BuildBlocks goes back the other way: an
 * index block, then one numbered data block per page. Pages carry a mask of valid bytes, so a
 * merge copies only the bytes the later list marks valid.
 */
#include "library/blocks.h"

#include "library/byte_order.h"
#include "library/crc32.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr std::size_t kCrcOffset = 260;
constexpr std::size_t kIndexMagicOffset = 4;
constexpr std::size_t kIndexMaskOffset = 8;
constexpr std::size_t kIndexCountOffset = 10;

} // namespace

std::uint32_t BlockCrc(const s_BL_Block& block) {
    return Crc32(block.Bytes(), kCrcOffset);
}

// Must be the last change to a block: any later edit within the first 260 bytes leaves the stored
// CRC stale.
void FinishBlock(s_BL_Block& block) {
    PutU32(block.Bytes() + kCrcOffset, BlockCrc(block));
}

void ClearBlock(s_BL_Block& block) {
    std::memset(block.Bytes(), 0, kBlockSize);
}

std::uint32_t IndexMagic(const s_BL_Block& block) {
    return GetU32(block.Bytes() + kIndexMagicOffset);
}

std::uint16_t IndexSectorMask(const s_BL_Block& block) {
    return GetU16(block.Bytes() + kIndexMaskOffset);
}

std::uint16_t IndexPageCount(const s_BL_Block& block) {
    return GetU16(block.Bytes() + kIndexCountOffset);
}

void SetIndexSectorMask(s_BL_Block& block, std::uint16_t mask) {
    PutU16(block.Bytes() + kIndexMaskOffset, mask);
}

void SetIndexPageCount(s_BL_Block& block, std::uint16_t count) {
    PutU16(block.Bytes() + kIndexCountOffset, count);
}

// The magic goes in before FinishBlock because offset 4 lies inside the range the CRC covers.
void FinishIndexBlock(s_BL_Block& block) {
    PutU32(block.Bytes() + kIndexMagicOffset, kIndexBlockMagic);
    FinishBlock(block);
}

// Maps a page number to one bit of the sector mask by fixed ranges. For example, 0x0FC0 gives 1
// and 0x0D10 gives 32, while pages outside 0x0C00 to 0x0FFF give 0 and add no bit.
std::uint16_t SectorBitForPage(std::uint32_t page) {
    if (page >= 0x0C00 && page <= 0x0CFF) {
        return 64;
    }
    if (page >= 0x0D00 && page <= 0x0DFF) {
        return 32;
    }
    if (page >= 0x0E00 && page <= 0x0EFF) {
        return 16;
    }
    if (page >= 0x0F00 && page <= 0x0F7F) {
        return 8;
    }
    if (page >= 0x0F80 && page <= 0x0F9F) {
        return 4;
    }
    if (page >= 0x0FA0 && page <= 0x0FBF) {
        return 2;
    }
    if (page >= 0x0FC0 && page <= 0x0FFF) {
        return 1;
    }
    return 0;
}

// Block 0 is taken as the index and skipped, so n blocks give n-1 pages, each with every byte
// marked valid. An empty list gives no pages.
void BuildPages(TBL_PageVector& pages, const TBL_BlockVector& blocks) {
    pages.clear();
    if (blocks.empty()) {
        return;
    }
    pages.reserve(blocks.size() - 1);
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        TBL_Page& page = pages.emplace_back();
        page.page = blocks[i].page;
        std::memcpy(page.data, blocks[i].data, kPageSize);
        std::memset(page.valid, 0xFF, kPageSize);
    }
}

void MergePages(TBL_PageVector& a, const TBL_PageVector& b) {
    // Position of the first page of a with each number, kept up to date as
    // pages are appended.
    std::unordered_map<std::uint32_t, std::size_t> first;
    // Where a already holds a page number twice, only its first copy receives b's bytes. Pages new
    // to a are appended and recorded, so a later page of the same number in b merges into the
    // appended one.
    first.reserve(a.size() + b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        first.try_emplace(a[i].page, i);
    }
    for (const TBL_Page& q : b) {
        const auto found = first.find(q.page);
        if (found == first.end()) {
            first.emplace(q.page, a.size());
            a.push_back(q);
            continue;
        }
        TBL_Page& p = a[found->second];
        for (std::size_t i = 0; i < kPageSize; ++i) {
            // Only bytes that b marks valid overwrite: a page in b valid only at byte 3 leaves
            // every other byte of p as it was.
            if (q.valid[i] != 0) {
                p.data[i] = q.data[i];
                p.valid[i] = 0xFF;
            }
        }
    }
    // The stable sort keeps pages with the same number in their current order, so the first copy
    // stays first.
    std::stable_sort(a.begin(), a.end(),
                     [](const TBL_Page& x, const TBL_Page& y) { return x.page < y.page; });
}

// The mask uses the low 16 bits of each page number. The page numbers and the page count are
// narrowed to 16 bits, so values above 0xFFFF wrap.
void BuildBlocks(const TBL_PageVector& pages, TBL_BlockVector& blocks) {
    std::uint16_t mask = 0;
    for (const TBL_Page& page : pages) {
        mask |= SectorBitForPage(page.page & 0xFFFF);
    }
    blocks.clear();
    blocks.reserve(pages.size() + 1);

    s_BL_Block& index = blocks.emplace_back();
    ClearBlock(index);
    SetIndexSectorMask(index, mask);
    SetIndexPageCount(index, static_cast<std::uint16_t>(pages.size()));
    FinishIndexBlock(index);

    for (std::size_t i = 0; i < pages.size(); ++i) {
        s_BL_Block& block = blocks.emplace_back();
        block.page = static_cast<std::uint16_t>(pages[i].page);
        // Sequence numbers start at 1, matching each data block's position after the index block.
        block.sequence = static_cast<std::uint16_t>(i + 1);
        std::memcpy(block.data, pages[i].data, kPageSize);
        FinishBlock(block);
    }
}
