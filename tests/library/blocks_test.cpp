/*
 * Tests the block library. It covers the CRC-32 on every block, the sector bit each page number
 * maps to, and the conversion of a page list into an index block plus one block per page, and back
 * again. MergePages overlays one page list onto another by present bytes and sorts the result by
 * page number. XorRandomBytes draws from a linear congruential generator seeded from the tick and
 * file-time clocks, which the test replaces through platform setters. MakeRandomSeed must never
 * leave an all-zero or all-ones seed.
 */
#include "library/blocks.h"
#include "library/crc32.h"
#include "library/random_fill.h"
#include "platform/clock.h"
#include "tools/bootloader_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Crc32, StandardCheckValueAndChaining) {
    const std::string text = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value of "123456789".
    EXPECT_EQ(Crc32(text.data(), text.size()), 0xCBF43926u);

    // Chained over "1234" and "56789" the register gives the same CRC.
    const std::uint32_t first = Crc32Update(text.data(), 4, kCrc32Start);
    // Crc32Update carries the raw register from kCrc32Start, so the caller applies the final
    // inversion, as Crc32 does in a single call.
    EXPECT_EQ(~Crc32Update(text.data() + 4, 5, first), 0xCBF43926u);

    // As in standard CRC-32, no bytes at all give 0.
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(Blocks, SectorBitsAtTheRegionEdges) {
    const struct {
        std::uint32_t page;
        std::uint16_t bit;
    } cases[] = {
        {3071, 0}, {3072, 64}, {3327, 64}, {3328, 32}, {3583, 32},   {3584, 16}, {3839, 16},
        {3840, 8}, {3967, 8},  {3968, 4},  {3999, 4},  {4000, 2},    {4031, 2},  {4032, 1},
        {4095, 1}, {4096, 0},  {0xDD, 0},  {0, 0},     {0x10FC0, 0}, // a page number beyond 16 bits
                                                                     // lies in no region
    };
    // Each region halves the bit: 3072..3327 is 64, 3328..3583 is 32, 3584..3839 is 16, 3840..3967
    // is 8, 3968..3999 is 4, 4000..4031 is 2, 4032..4095 is 1, and every other page is 0.
    for (const auto& c : cases) {
        EXPECT_EQ(SectorBitForPage(c.page), c.bit) << "page " << c.page;
    }
}

TEST(Blocks, EveryBuiltBlockCarriesTheStandardCrc) {
    TBL_PageVector pages = {tools::MakePage(0x0FC0), tools::MakePage(0x0C10)};
    TBL_BlockVector blocks;
    // Pages become blocks in the given order, not sorted. 0x0FC0 (4032, bit 1) comes before 0x0C10
    // (3088, bit 64), so the mask is 1|64 and the count is 2.
    BuildBlocks(pages, blocks);
    ASSERT_EQ(blocks.size(), 3u);
    for (const s_BL_Block& block : blocks) {
        std::uint32_t stored;
        // Each block's CRC sits at byte 260 and covers the 260 bytes before it.
        std::memcpy(&stored, block.Bytes() + 260, 4);
        EXPECT_EQ(stored, Crc32(block.Bytes(), 260));
    }
    EXPECT_EQ(IndexMagic(blocks[0]), kIndexBlockMagic);
    EXPECT_EQ(IndexSectorMask(blocks[0]), 1 | 64);
    EXPECT_EQ(IndexPageCount(blocks[0]), 2);
    // The index block is page 0 with sequence 0, and page blocks are numbered from 1.
    EXPECT_EQ(blocks[0].page, 0);
    EXPECT_EQ(blocks[0].sequence, 0);
    EXPECT_EQ(blocks[1].page, 0x0FC0);
    EXPECT_EQ(blocks[1].sequence, 1);
    EXPECT_EQ(blocks[2].page, 0x0C10);
    EXPECT_EQ(blocks[2].sequence, 2);
    EXPECT_EQ(std::memcmp(blocks[2].data, pages[1].data, kPageSize), 0);
}

TEST(Blocks, EmptyPageListGivesAnEmptyIndexBlock) {
    // Starting with five blocks shows that BuildBlocks replaces the vector's contents rather than
    // appending to them.
    TBL_BlockVector blocks(5);
    BuildBlocks({}, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(IndexSectorMask(blocks[0]), 0);
    EXPECT_EQ(IndexPageCount(blocks[0]), 0);
    EXPECT_EQ(IndexMagic(blocks[0]), kIndexBlockMagic);
}

// The index block's fields lie little-endian after the page and sequence
// numbers: magic at byte 4, sector mask at 8, page count at 10.
TEST(Blocks, IndexFieldsAreStoredWhereReadersFindThem) {
    s_BL_Block index;
    ClearBlock(index);
    SetIndexSectorMask(index, 0x1234);
    SetIndexPageCount(index, 0xABCD);
    FinishIndexBlock(index);
    // 0x1234 and 0xABCD appear low byte first at offsets 8 and 10. Bytes 0..3 are the zero page
    // and sequence numbers of the index block.
    const std::uint8_t expected[12] = {0, 0, 0, 0, 0x43, 0x9B, 0xA4, 0xFE, 0x34, 0x12, 0xCD, 0xAB};
    EXPECT_EQ(std::memcmp(index.Bytes(), expected, sizeof expected), 0);
    EXPECT_EQ(IndexSectorMask(index), 0x1234);
    EXPECT_EQ(IndexPageCount(index), 0xABCD);
    EXPECT_EQ(index.crc, Crc32(index.Bytes(), 260));
}

TEST(Blocks, PagesFromBlocksSkipTheIndexBlock) {
    TBL_PageVector pages(3);
    // BuildPages clears its output: no blocks give no pages, and an index block alone gives none
    // either.
    BuildPages(pages, {});
    EXPECT_TRUE(pages.empty());

    TBL_BlockVector onlyIndex;
    BuildBlocks({}, onlyIndex);
    pages.resize(2);
    BuildPages(pages, onlyIndex);
    EXPECT_TRUE(pages.empty());
}

TEST(Blocks, PagesAndBlocksRoundTrip) {
    TBL_PageVector pages = {tools::MakePage(0x0C00), tools::MakePage(0x0F80),
                            tools::MakePage(0x0FFF)};
    TBL_BlockVector blocks;
    BuildBlocks(pages, blocks);

    TBL_PageVector back;
    BuildPages(back, blocks);
    ASSERT_EQ(back.size(), 3u);
    // Pages rebuilt from blocks mark every byte present, so building blocks from them again
    // reproduces every block byte for byte.
    for (const TBL_Page& p : back) {
        for (std::uint8_t flag : p.valid) {
            ASSERT_EQ(flag, 0xFF);
        }
    }
    TBL_BlockVector again;
    BuildBlocks(back, again);
    ASSERT_EQ(again.size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(std::memcmp(again[i].Bytes(), blocks[i].Bytes(), kBlockSize), 0) << i;
    }
}

TEST(MergePages, EmptySidesOnlySort) {
    TBL_PageVector a = {tools::MakePage(5), tools::MakePage(2)};
    // With nothing to merge, the list is still sorted by page number.
    MergePages(a, {});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].page, 2u);
    EXPECT_EQ(a[1].page, 5u);

    TBL_PageVector empty;
    const TBL_PageVector b = {tools::MakePage(0xFFFFFFFF), tools::MakePage(7)};
    // Into an empty list the other side is copied and sorted as well.
    MergePages(empty, b);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].page, 7u);
    EXPECT_EQ(empty[1].page, 0xFFFFFFFFu); // compared unsigned
}

TEST(MergePages, OnlyPresentBytesOverlay) {
    TBL_PageVector a = {tools::MakePage(9, 0x00)};
    std::memset(a[0].valid + 100, 0, 10); // some absent bytes in a stay absent
    TBL_Page q = tools::MakePage(9, 0xFF);
    std::memset(q.valid + 16, 0, kPageSize - 16);
    const TBL_Page before = a[0];

    // Only q's first 16 bytes are present, so only those overwrite a's data and become present.
    // Bytes from 16 on keep a's data and flags, including the absent range 100..109.
    MergePages(a, {q});
    ASSERT_EQ(a.size(), 1u);
    for (std::size_t i = 0; i < kPageSize; ++i) {
        if (i < 16) {
            EXPECT_EQ(a[0].data[i], q.data[i]) << i;
            EXPECT_EQ(a[0].valid[i], 0xFF) << i;
        } else {
            EXPECT_EQ(a[0].data[i], before.data[i]) << i;
            EXPECT_EQ(a[0].valid[i], before.valid[i]) << i;
        }
    }
}

TEST(MergePages, SecondPageWithTheSameNumberOverlaysTheAppendedCopy) {
    TBL_PageVector a = {tools::MakePage(1)};
    TBL_Page first = tools::MakePage(4, 0x11);
    TBL_Page second = tools::MakePage(4, 0x22);
    std::memset(second.valid, 0, kPageSize);
    second.valid[3] = 0x01; // any nonzero flag counts as present

    // Page 4 is new to a, so the first copy is appended. The second copy with the same number then
    // overlays that appended page, changing only byte 3 and setting its flag to 0xFF, while byte 4
    // keeps first's data.
    MergePages(a, {first, second});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].page, 4u);
    EXPECT_EQ(a[1].data[3], second.data[3]);
    EXPECT_EQ(a[1].valid[3], 0xFF);
    EXPECT_EQ(a[1].data[4], first.data[4]);
}

std::uint32_t FixedTick() {
    return 0x12345678u;
}
std::uint64_t FixedFileTime() {
    return 0x01DC000087654321ull;
}

TEST(RandomFill, FirstDrawIsSeededFromTheClocks) {
    // The setters return the previous clock functions so they can be restored at the end.
    // ResetRandomState makes the next draw seed itself afresh.
    const auto oldTick = platform::SetTickFunction(FixedTick);
    const auto oldTime = platform::SetFileTimeFunction(FixedFileTime);
    ResetRandomState();

    std::uint8_t bytes[3] = {0, 0, 0xFF};
    XorRandomBytes(bytes, sizeof bytes);

    // The seed is the tick XOR both halves of the file time, 0x12345678 ^ 0x87654321 ^ 0x01DC0000.
    // Each byte is then XORed with the low byte of the state after one step of
    // state*214013+2531011.
    std::uint32_t state = 0x12345678u ^ 0x87654321u ^ 0x01DC0000u;
    std::uint8_t expected[3] = {0, 0, 0xFF};
    for (std::uint8_t& b : expected) {
        state = state * 214013u + 2531011u;
        b ^= static_cast<std::uint8_t>(state);
    }
    EXPECT_EQ(std::memcmp(bytes, expected, 3), 0);

    // Restoring the clocks and the state keeps the fixed seed from reaching later tests.
    platform::SetTickFunction(oldTick);
    platform::SetFileTimeFunction(oldTime);
    ResetRandomState();
}

TEST(RandomFill, SeedIsNeverAllZeroOrAllOnes) {
    // Inputs alternate between all zero and all ones, so both forbidden values are offered as
    // starting content.
    for (int round = 0; round < 2000; ++round) {
        std::uint8_t seed[4] = {0, 0, 0, 0};
        if (round % 2 == 1) {
            std::memset(seed, 0xFF, sizeof seed);
        }
        MakeRandomSeed(seed, sizeof seed);
        std::uint32_t value;
        std::memcpy(&value, seed, 4);
        ASSERT_NE(value, 0u);
        ASSERT_NE(value, 0xFFFFFFFFu);
    }
    // A one-byte seed meets both values often; it still never ends on them.
    for (int round = 0; round < 600; ++round) {
        std::uint8_t one = 0;
        // With one byte, 0x00 and 0xFF each come up about once in 256 draws, so 600 rounds would
        // likely meet them if they could end there.
        MakeRandomSeed(&one, 1);
        ASSERT_NE(one, 0x00);
        ASSERT_NE(one, 0xFF);
    }
}

} // namespace
