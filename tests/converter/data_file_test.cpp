/*
 * Tests the converter's data-file writer from memory image to bytes: Assign cuts an image into
 * 256-byte pages with a valid mark per byte, BuildDataBlocks turns the pages into an index block
 * and data blocks with CRCs, and TDataFileWriter writes a 264-byte header, scrambled with a fresh
 * seed, and the blocks, which the library's TBootloaderFile reads back. The last test checks a
 * file's modification time counted in seconds since 2000.
 */
#include "converter/data_file.h"
#include "library/bootloader_file.h"
#include "library/crc32.h"
#include "platform/files.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using converter::Assign;

// Byte i is i*7+1 modulo 256; as 7 is odd, any 256 consecutive bytes all differ, so a byte taken
// from the wrong offset within a page shows.
std::vector<std::uint8_t> Image(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return v;
}

// Present bytes as [first, last] index ranges per page, checked byte by byte.
void ExpectPage(const TBL_Page& page, std::uint32_t number, int firstPresent, int lastPresent,
                const std::vector<std::uint8_t>& image, int imageOffset) {
    EXPECT_EQ(page.page, number);
    // Bytes in the range are marked 0xFF and hold the image from imageOffset on; all others are
    // marked 0x00 and hold 0xFF.
    for (int i = 0; i < 256; ++i) {
        if (i >= firstPresent && i <= lastPresent) {
            EXPECT_EQ(page.valid[i], 0xFF) << i;
            EXPECT_EQ(page.data[i], image[imageOffset + i - firstPresent]) << i;
        } else {
            EXPECT_EQ(page.valid[i], 0x00) << i;
            EXPECT_EQ(page.data[i], 0xFF) << i;
        }
    }
}

TEST(Assign, CutsAnImageIntoPages) {
    // Starts with three pages, to show that Assign replaces the vector's contents rather than
    // adding to them.
    TBL_PageVector pages(3);
    const auto image = Image(300);
    Assign(pages, 0xDD00, image.data(), 256);
    ASSERT_EQ(pages.size(), 1u);
    ExpectPage(pages[0], 0xDD, 0, 255, image, 0);

    // 300 bytes from 0xDD00 fill page 0xDD and bytes 0 to 43 of page 0xDE, since 300 - 256 = 44.
    Assign(pages, 0xDD00, image.data(), 300);
    ASSERT_EQ(pages.size(), 2u);
    ExpectPage(pages[0], 0xDD, 0, 255, image, 0);
    ExpectPage(pages[1], 0xDE, 0, 43, image, 256);

    // Starting at offset 0x80 = 128, the 256 bytes split into 128 at the top of page 0xDD and 128
    // at the bottom of page 0xDE, the latter from image offset 128.
    Assign(pages, 0xDD80, image.data(), 256);
    ASSERT_EQ(pages.size(), 2u);
    ExpectPage(pages[0], 0xDD, 128, 255, image, 0);
    ExpectPage(pages[1], 0xDE, 0, 127, image, 128);

    Assign(pages, 0xDD80, image.data(), 16);
    ASSERT_EQ(pages.size(), 1u);
    ExpectPage(pages[0], 0xDD, 128, 143, image, 0);

    Assign(pages, 0xDD80, image.data(), 0);
    EXPECT_TRUE(pages.empty());
}

TEST(DataBlocks, TheSectorMaskIsAlwaysZero) {
    const auto image = Image(256);
    for (std::uint32_t page : {0xDDu, 0xC00u, 0xFC0u, 0xFFFu}) {
        TBL_PageVector pages;
        Assign(pages, page << 8, image.data(), 256);
        TBL_BlockVector blocks;
        // One full page yields two blocks, the index block first; each CRC covers 260 bytes of its
        // block.
        converter::BuildDataBlocks(pages, blocks);
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(IndexSectorMask(blocks[0]), 0) << page;
        EXPECT_EQ(IndexPageCount(blocks[0]), 1) << page;
        EXPECT_EQ(IndexMagic(blocks[0]), kIndexBlockMagic);
        EXPECT_EQ(blocks[0].crc, Crc32(blocks[0].Bytes(), 260));
        EXPECT_EQ(blocks[1].crc, Crc32(blocks[1].Bytes(), 260));
    }
    EXPECT_EQ(converter::PageFlags(0xFC0), 0);
}

TEST(DataFileWriter, WithoutBlocksOnlyTheHeaderIsWritten) {
    converter::TDataFileWriter file;
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(file.WriteData(out));
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 264u);
    s_BL_Header h;
    std::memcpy(h.bytes, bytes.data(), 264);
    EXPECT_EQ(h.Magic(), kDataMagic);
    EXPECT_EQ(h.BlockCount(), 0u);
    // The header CRC covers its bytes from 12 to the end, 252 of the 264.
    EXPECT_EQ(h.Crc(), Crc32(h.bytes + 12, 252));
    // The library's reader refuses a file without a section that has blocks.
    TBootloaderFile read;
    std::istringstream in(bytes);
    EXPECT_FALSE(read.Read(in));
}

TEST(DataFileWriter, AScrambledHeaderGetsAFreshSeedAndReadsBack) {
    converter::TDataFileWriter file;
    TBL_PageVector pages;
    const auto image = Image(256);
    Assign(pages, 0xDD00, image.data(), 256);
    converter::BuildDataBlocks(pages, file.DataBlocks);
    file.DataHeader.SetU32(hdr::kSeed, 0x12345678);
    file.DataHeader.SetText(hdr::kDataTitle, hdr::kDataTitleSize, "scrambled");
    file.DataHeader.SetU32(hdr::kDevHMin, 20041001);
    std::ostringstream a(std::ios::binary), b(std::ios::binary);
    ASSERT_TRUE(file.WriteData(a));
    // StoredDataHeader holds the header as last written, with the seed the writer chose in place
    // of 0x12345678.
    const std::uint32_t firstSeed = file.StoredDataHeader.Seed();
    ASSERT_TRUE(file.WriteData(b));
    EXPECT_NE(firstSeed, 0x12345678u);
    // Two writes of the same content give different header bytes after the first 8, and the title
    // does not appear in plain form.
    EXPECT_NE(a.str().substr(8, 256), b.str().substr(8, 256));
    EXPECT_EQ(a.str().find("scrambled"), std::string::npos);
    TBootloaderFile read;
    std::istringstream in(a.str());
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.DataTitle(), "scrambled");
    EXPECT_EQ(read.DataHeader.U32(hdr::kDevHMin), 20041001u);
    EXPECT_EQ(read.DataBlocks.size(), 2u);
}

TEST(DataFileWriter, AFailedSaveLeavesNoFile) {
    converter::TDataFileWriter file;
    EXPECT_FALSE(file.Save("/nonexistent-folder/out.dat"));
    EXPECT_FALSE(fs::exists("/nonexistent-folder/out.dat"));
}

TEST(SecondsSince2000, FromTheModificationTime) {
    char tmpl[] = "/tmp/secondsXXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    // Times around 946684800, which is 2000-01-01 00:00 UTC in Unix seconds: nanoseconds are
    // dropped, and two seconds before 2000 wraps to 0xFFFFFFFE, 2^32 - 2.
    struct Case {
        std::int64_t seconds;
        long nanoseconds;
        std::uint32_t expected;
    } cases[] = {
        {946684800 + 60, 0, 60},    {946684800 + 60, 999999999, 60}, {946684800, 0, 0},
        {946684799, 500000000, 0}, // half a second before 2000: truncated toward zero
        {946684798, 0, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        // Access and modification time are both set to the case's time.
        timespec times[2] = {{c.seconds, c.nanoseconds}, {c.seconds, c.nanoseconds}};
        ASSERT_EQ(futimens(fd, times), 0);
        EXPECT_EQ(converter::SecondsSince2000(tmpl), c.expected) << c.seconds;
    }
    close(fd);
    unlink(tmpl);
    // Once the file is removed the result is 0.
    EXPECT_EQ(converter::SecondsSince2000(tmpl), 0u);
}

} // namespace
