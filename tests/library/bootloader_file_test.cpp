/*
 * Tests TBootloaderFile, which reads and writes firmware files, data files, and combined files
 * whose image header counts both sections. Each section has a header block holding a magic, a
 * block count, a CRC and a seed, followed by its blocks. The object keeps both the plain header
 * and the header as stored, and a nonzero seed marks a scrambled stored header. Parse and Bytes
 * from the fixtures drive reading and writing in memory, Merge joins a second file's sections
 * under range and value/mask rules, and Save and Load go through the file system. Refused merges
 * must leave the file unchanged, and failed saves must leave any existing file untouched.
 */
#include "library/bootloader_file.h"
#include "library/byte_order.h"
#include "library/crc32.h"
#include "library/scrambling.h"
#include "tests/support/within_deadline.h"
#include "tools/bootloader_fixtures.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tools::Bytes;
using tools::DataSpec;
using tools::FirmwareSpec;
using tools::MakeCombined;
using tools::MakeData;
using tools::MakeFirmware;
using tools::Parse;

// Reads a 32-bit field at a byte offset of serialized bytes through the library's byte-order
// helper, so that tests check the layout as written.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    return GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset);
}

// Writes a field in the same byte order, used here to damage or patch serialized files.
void PutU32At(std::string& bytes, std::size_t offset, std::uint32_t value) {
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + offset, value);
}

// Sets a section header's CRC again after a test changed the section.
void FixCrc(std::string& bytes, std::size_t headerOffset, std::size_t blocks) {
    // The section CRC covers 252 header bytes from offset 12, so the seed at 12 is included but
    // the magic, the count at 4 and the CRC at 8 are not. It then covers every block of the
    // section, and the inverted register is stored at offset 8.
    std::uint32_t r = Crc32Update(bytes.data() + headerOffset + 12, 252, kCrc32Start);
    r = Crc32Update(bytes.data() + headerOffset + kBlockSize, blocks * kBlockSize, r);
    PutU32At(bytes, headerOffset + 8, ~r);
}

TEST(BootloaderFile, NewFileIsEmptyWithBothMagics) {
    // A fresh file has no sections but already carries the right magic in both the plain and the
    // stored headers.
    TBootloaderFile file;
    EXPECT_FALSE(file.HasFirmware());
    EXPECT_FALSE(file.HasData());
    EXPECT_EQ(file.FirmwareHeader.Magic(), kFirmwareMagic);
    EXPECT_EQ(file.StoredFirmwareHeader.Magic(), kFirmwareMagic);
    EXPECT_EQ(file.DataHeader.Magic(), kDataMagic);
    EXPECT_EQ(file.StoredDataHeader.Magic(), kDataMagic);
    EXPECT_EQ(file.FirmwareInfo, TFirmwareInfo{});
}

TEST(BootloaderFile, FilesReadAndWrittenAgainAreByteForByteTheSame) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"firmware", Bytes(MakeFirmware())},
        {"scrambled firmware", Bytes(MakeFirmware({.seed = 0x9E3779B9, .blocks = 7}))},
        {"data", Bytes(MakeData({.pages = {0xC00, 0xFC0, 0xD10}}))},
        {"combined", Bytes(MakeCombined({.seed = 17}, {.pages = {0xE00, 0xE01}}))},
    };
    // The scrambled firmware must come back identical with its seed kept. A scrambled data header
    // would not, since it is reseeded on every write.
    for (const auto& c : cases) {
        TBootloaderFile file;
        ASSERT_TRUE(Parse(c.bytes, file)) << c.what;
        EXPECT_EQ(Bytes(file), c.bytes) << c.what;
    }
}

TEST(BootloaderFile, ScrambledFirmwareHeaderRestoresItsIdentity) {
    const std::string name(71, 'N'); // the longest name that fits
    TBootloaderFile file = MakeFirmware({.name = name,
                                         .A = 0xFFFF,
                                         .F = 2,
                                         .V1 = 3,
                                         .V2 = 4,
                                         .V3 = 5,
                                         .B = 6,
                                         .D = 0xFEDCBA98,
                                         .device = {.IMin = 10, .IMax = 20},
                                         .seed = 0x01020304});

    // FirmwareInfo holds the identity fields read from the plain header.
    EXPECT_EQ(std::string(file.FirmwareInfo.name), name);
    EXPECT_EQ(file.FirmwareInfo.A, 0xFFFFu); // widened without sign
    EXPECT_EQ(file.FirmwareInfo.F, 2u);
    EXPECT_EQ(file.FirmwareInfo.V1, 3u);
    EXPECT_EQ(file.FirmwareInfo.V2, 4u);
    EXPECT_EQ(file.FirmwareInfo.V3, 5u);
    EXPECT_EQ(file.FirmwareInfo.B, 6u);
    EXPECT_EQ(file.FirmwareInfo.D, 0xFEDCBA98u);
    EXPECT_EQ(file.FirmwareHeader.U32(hdr::kDevIMin), 10u);
    EXPECT_EQ(file.FirmwareHeader.U32(hdr::kDevIMax), 20u);
    // Stored scrambled: the fields differ on disk, seed and CRC are as stored.
    EXPECT_NE(
        std::memcmp(file.StoredFirmwareHeader.bytes + 16, file.FirmwareHeader.bytes + 16, 248), 0);
    EXPECT_EQ(file.FirmwareHeader.Seed(), 0x01020304u);
    EXPECT_EQ(file.FirmwareHeader.Crc(), file.StoredFirmwareHeader.Crc());
}

TEST(BootloaderFile, TextsWithoutTerminatorAreCutAtTheirFieldEnd) {
    TBootloaderFile file = MakeCombined();
    std::memset(file.FirmwareHeader.bytes + hdr::kFwName, 'x', 126); // up to offset 157
    std::memset(file.DataHeader.bytes + hdr::kDataTitle, 'y', 80);
    // The stored header is replaced by the plain one and its CRC is recomputed with SectionCrc.
    // Parse therefore accepts the file, and only the unterminated texts are under test.
    file.StoredFirmwareHeader = file.FirmwareHeader;
    file.StoredFirmwareHeader.SetU32(hdr::kCrc,
                                     SectionCrc(file.StoredFirmwareHeader, file.FirmwareBlocks));

    TBootloaderFile back;
    ASSERT_TRUE(Parse(Bytes(file), back));
    // The 126 filled name bytes are cut to 71 characters and the 80 title bytes to 79, which
    // leaves room for a terminator.
    EXPECT_EQ(std::string(back.FirmwareInfo.name), std::string(71, 'x'));
    EXPECT_EQ(back.FirmwareName(), std::string(71, 'x'));
    EXPECT_EQ(back.DataTitle(), std::string(79, 'y'));
}

TEST(BootloaderFile, ScrambledDataHeaderGetsAFreshSeedOnEveryWrite) {
    TBootloaderFile file = MakeData({.title = "Gear shift flash",
                                     .timeStamp = 123456,
                                     .AMin = 2,
                                     .AMax = 9,
                                     .versionMin = tools::Version(1, 2, 0, 0),
                                     .versionMax = tools::Version(1, 2, 0xFFFF, 0xFFFF),
                                     .device = {.FValue = 5, .FMask = 7},
                                     .seed = 0xCAFEF00D});
    // Writing twice from the same object draws two seeds at byte 12, and so gives two different
    // scrambled headers from byte 16 on, while the blocks after the header block stay the same.
    const std::string first = Bytes(file);
    const std::string second = Bytes(file);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(U32At(first, 12), U32At(second, 12));
    EXPECT_NE(first.substr(16, 248), second.substr(16, 248));
    EXPECT_EQ(first.substr(kBlockSize), second.substr(kBlockSize)); // blocks unchanged

    for (const std::string& bytes : {first, second}) {
        TBootloaderFile back;
        ASSERT_TRUE(Parse(bytes, back));
        // Each write drew a nonzero seed, so both copies are scrambled. Both still read back to
        // the same plain fields.
        EXPECT_NE(back.DataHeader.Seed(), 0u);
        EXPECT_EQ(std::memcmp(back.DataHeader.bytes + 16, file.DataHeader.bytes + 16, 248), 0);
        EXPECT_EQ(back.DataTitle(), "Gear shift flash");
        EXPECT_EQ(back.DataHeader.U32(hdr::kDataTimeStamp), 123456u);
        EXPECT_EQ(back.DataHeader.U32(hdr::kDevFValue), 5u);
    }
}

TEST(BootloaderFile, CombinedFileCountsItsSectionsInTheImageHeader) {
    TBootloaderFile file = MakeFirmware({.blocks = 10});
    ASSERT_TRUE(file.Merge(MakeData({.pages = {0xFC0, 0xFC1}})));
    const std::string bytes = Bytes(file);
    // The image header is one block: the magic at 0, then the firmware and data block counts, each
    // including the section's own header block.
    EXPECT_EQ(U32At(bytes, 0), kImageMagic);
    EXPECT_EQ(U32At(bytes, 4), 11u); // 10 firmware blocks + 1
    EXPECT_EQ(U32At(bytes, 8), 4u);  // index + 2 pages, + 1
    // 16 blocks in all: 1 image header, 1 + 10 for the firmware and 1 + 3 for the data.
    EXPECT_EQ(bytes.size(), (1 + 11 + 4) * kBlockSize);
    EXPECT_EQ(U32At(bytes, kBlockSize), kFirmwareMagic);
    // The data header follows the image header and the 11 firmware blocks, at block 12.
    EXPECT_EQ(U32At(bytes, 12 * kBlockSize), kDataMagic);

    TBootloaderFile back;
    ASSERT_TRUE(Parse(bytes, back));
    // After reading, the counts cover only the section blocks: 10 firmware blocks, and the index
    // plus two pages.
    EXPECT_EQ(back.FirmwareBlocks.size(), 10u);
    EXPECT_EQ(back.DataBlocks.size(), 3u);
}

TEST(BootloaderFile, SectionsOfExactlyTheLimitAreRead) {
    // Exactly 4096 blocks per section are still accepted. That is 4096 firmware blocks, or 4095
    // pages plus the index block for data.
    TBootloaderFile file = MakeFirmware({.blocks = 4096});
    EXPECT_EQ(file.FirmwareBlocks.size(), 4096u);
    std::vector<std::uint32_t> pages;
    for (std::uint32_t p = 0; p < 4095; ++p) {
        pages.push_back(p);
    }
    TBootloaderFile data = MakeData({.pages = pages});
    EXPECT_EQ(data.DataBlocks.size(), 4096u);
}

// Bad inputs: each is refused without a crash and without reading past it.
TEST(BootloaderFile, BadInputsAreRefused) {
    const std::string firmware = Bytes(MakeFirmware({.blocks = 3}));
    const std::string data = Bytes(MakeData({.pages = {1, 2}}));
    const std::string combined = Bytes(MakeCombined({.blocks = 2}, {.pages = {5}}));
    // In the combined file the data header comes after the image header, the firmware header and 2
    // firmware blocks.
    const std::size_t dataHeaderInCombined = (1 + 1 + 2) * kBlockSize;

    // Returns a changed copy so that each case starts from the intact bytes.
    auto with = [](std::string bytes, auto change) {
        change(bytes);
        return bytes;
    };
    auto tooMany = [&](std::string bytes, std::size_t headerOffset) {
        // Sets the section's count at header offset 4 to 4097 and pads with zeros until 4097
        // blocks follow the header. Length alone cannot reject it then; only the 4096 limit can.
        PutU32At(bytes, headerOffset + 4, 4097);
        bytes.append(
            std::string(4097 * kBlockSize - (bytes.size() - headerOffset - kBlockSize), '\0'));
        return bytes;
    };

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty input", ""},
        {"half a header", firmware.substr(0, 100)},
        {"a block short", firmware.substr(0, firmware.size() - kBlockSize)},
        {"a byte short", data.substr(0, data.size() - 1)},
        {"unknown magic", with(firmware, [](std::string& b) { PutU32At(b, 0, 0x11D9CBE8); })},
        {"archive magic", with(firmware, [](std::string& b) { PutU32At(b, 0, kArchiveMagic); })},
        {"firmware above 4096 blocks", tooMany(firmware, 0)},
        {"data above 4096 blocks", tooMany(data, 0)},
        {"combined data above 4096 blocks", tooMany(combined, dataHeaderInCombined)},
        {"combined firmware above 4096 blocks",
         with(combined, [](std::string& b) { PutU32At(b, kBlockSize + 4, 4097); })},
        {"changed byte in a firmware block", with(firmware, [](std::string& b) { b[700] ^= 1; })},
        {"changed byte in a data block",
         with(data, [](std::string& b) { b[b.size() - 9] ^= 0x80; })},
        {"changed seed", with(data, [](std::string& b) { b[12] ^= 1; })},
        {"changed CRC", with(data, [](std::string& b) { b[8] ^= 1; })},
        {"data header with 0 blocks", with(data.substr(0, kBlockSize),
                                           [](std::string& b) {
                                               PutU32At(b, 4, 0);
                                               // The CRC is made to match again, so the zero count
                                               // is the only fault.
                                               FixCrc(b, 0, 0);
                                           })},
        {"combined without sections", with(combined.substr(0, kBlockSize),
                                           [](std::string& b) {
                                               // Both section counts are zero: an image header with
                                               // nothing after it.
                                               PutU32At(b, 4, 0);
                                               PutU32At(b, 8, 0);
                                           })},
        {"combined with a data magic in the firmware place",
         with(combined, [](std::string& b) { PutU32At(b, kBlockSize, kDataMagic); })},
        {"combined with a firmware magic in the data place",
         with(combined,
              [&](std::string& b) { PutU32At(b, dataHeaderInCombined, kFirmwareMagic); })},
        {"combined cut inside its data section", combined.substr(0, combined.size() - 10)},
    };
    // A fresh object per case keeps one refusal from affecting the next.
    for (const auto& c : cases) {
        TBootloaderFile file;
        EXPECT_FALSE(Parse(c.bytes, file)) << c.what;
    }
}

TEST(BootloaderFile, FirmwareOnlyCombinedFileIsRead) {
    std::string bytes = Bytes(MakeCombined({.blocks = 2}, {.pages = {5}}));
    // The data section's bytes remain after the firmware. With a data count of 0 they are not
    // taken, and the file is read as firmware only.
    PutU32At(bytes, 8, 0); // image header says: no data section
    TBootloaderFile file;
    ASSERT_TRUE(Parse(bytes, file));
    EXPECT_TRUE(file.HasFirmware());
    EXPECT_FALSE(file.HasData());
}

TEST(BootloaderFileMerge, DataIntoFirmwareGivesACombinedFile) {
    TBootloaderFile fw = MakeFirmware({.name = "fw"});
    const TBootloaderFile data = MakeData({.pages = {0xFC0}, .seed = 99});
    // The firmware file takes the data header and blocks as they are and keeps its own firmware
    // information.
    ASSERT_TRUE(fw.Merge(data));
    EXPECT_TRUE(fw.HasFirmware());
    EXPECT_EQ(fw.DataBlocks.size(), data.DataBlocks.size());
    EXPECT_EQ(fw.DataHeader, data.DataHeader);
    EXPECT_EQ(std::string(fw.FirmwareInfo.name), "fw");

    // And the other way round: the firmware is taken with its information.
    TBootloaderFile dataFirst = data;
    ASSERT_TRUE(dataFirst.Merge(MakeFirmware({.name = "fw", .V1 = 7})));
    EXPECT_EQ(std::string(dataFirst.FirmwareInfo.name), "fw");
    EXPECT_EQ(dataFirst.FirmwareInfo.V1, 7u);
    // With firmware and data both present, the written file begins with the image magic.
    EXPECT_EQ(U32At(Bytes(dataFirst), 0), kImageMagic);
}

TEST(BootloaderFileMerge, TwoFirmwaresAreRefusedBeforeAnythingChanges) {
    TBootloaderFile a = MakeFirmware({.name = "a"});
    const std::string before = Bytes(a);
    // The combined file brings a second firmware, so Merge fails before taking its data. The bytes
    // stay the same and no data section appears.
    EXPECT_FALSE(a.Merge(MakeCombined({.name = "b"}, {})));
    EXPECT_EQ(Bytes(a), before);
    EXPECT_FALSE(a.HasData());
}

TEST(BootloaderFileMerge, PagesAreOverlaidAndSorted) {
    // Page 0xFC3 is in both files, and b's copy, merged second, wins. The merged list 0xC00,
    // 0xE00, 0xFC3 gives sector bits 64, 16 and 1, three pages after the index with sequence
    // numbers 1 to 3, and freshly computed block CRCs.
    TBootloaderFile a = MakeData({.pages = {0xFC3, 0xC00}, .fill = 0x01});
    const TBootloaderFile b = MakeData({.pages = {0xE00, 0xFC3}, .fill = 0x02});
    ASSERT_TRUE(a.Merge(b));

    ASSERT_EQ(a.DataBlocks.size(), 4u);
    EXPECT_EQ(IndexPageCount(a.DataBlocks[0]), 3);
    EXPECT_EQ(IndexSectorMask(a.DataBlocks[0]), 64 | 16 | 1);
    const std::uint16_t order[] = {0xC00, 0xE00, 0xFC3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.DataBlocks[i + 1].page, order[i]);
        EXPECT_EQ(a.DataBlocks[i + 1].sequence, i + 1);
    }
    const TBL_Page fromB = tools::MakePage(0xFC3, 0x02);
    EXPECT_EQ(std::memcmp(a.DataBlocks[3].data, fromB.data, kPageSize), 0);
    EXPECT_EQ(BlockCrc(a.DataBlocks[3]), a.DataBlocks[3].crc);
}

TEST(BootloaderFileMerge, DataWithACopyOfItselfIsUnchanged) {
    // Every range and value/mask pair is set, so merging with an equal copy must leave each of
    // them, and every block, unchanged.
    DataSpec spec{.pages = {0xC00, 0xC01, 0xFC0},
                  .AMin = 1,
                  .AMax = 5,
                  .FValue = 4,
                  .FMask = 6,
                  .versionMin = tools::Version(1, 0, 0, 0),
                  .versionMax = tools::Version(2, 0, 0, 0),
                  .device = {.IMin = 3, .IMax = 8, .FValue = 1, .FMask = 3}};
    TBootloaderFile a = MakeData(spec);
    const TBootloaderFile copy = a;
    ASSERT_TRUE(a.Merge(copy));
    EXPECT_EQ(a.DataHeader, copy.DataHeader);
    ASSERT_EQ(a.DataBlocks.size(), copy.DataBlocks.size());
    for (std::size_t i = 0; i < a.DataBlocks.size(); ++i) {
        EXPECT_EQ(std::memcmp(a.DataBlocks[i].Bytes(), copy.DataBlocks[i].Bytes(), kBlockSize), 0);
    }
}

TEST(BootloaderFileMerge, RangesNarrowAndEmptyOnesAreRefused) {
    const struct {
        std::uint32_t aMin, aMax, bMin, bMax;
        bool ok;
        std::uint32_t min, max;
    } cases[] = {
        {1, 5, 3, 10, true, 3, 5},
        {1, 2, 3, 4, false, 0, 0},
        {0, 0, 3, 4, true, 3, 4},
        {3, 4, 0, 9, true, 3, 4},
        {0, 7, 0, 9, true, 0, 9}, // a minimum of 0 takes the other pair
                                  // whole
        {5, 5, 5, 5, true, 5, 5},
    };
    // Ranges intersect, so 1..5 with 3..10 gives 3..5, while 1..2 and 3..4 do not overlap and are
    // refused. A minimum of 0 makes that pair yield to the other, so 0..0 with 3..4 gives 3..4 and
    // 3..4 with 0..9 keeps 3..4.
    for (const auto& c : cases) {
        // The same rule on a u32 device range, the u16 A range and the u64 version.
        TBootloaderFile a = MakeData({.AMin = static_cast<std::uint16_t>(c.aMin),
                                      .AMax = static_cast<std::uint16_t>(c.aMax),
                                      .versionMin = c.aMin,
                                      .versionMax = c.aMax,
                                      .device = {.MMin = c.aMin, .MMax = c.aMax}});
        const TBootloaderFile b = MakeData({.AMin = static_cast<std::uint16_t>(c.bMin),
                                            .AMax = static_cast<std::uint16_t>(c.bMax),
                                            .versionMin = c.bMin,
                                            .versionMax = c.bMax,
                                            .device = {.MMin = c.bMin, .MMax = c.bMax}});
        const TBootloaderFile before = a;
        const bool ok = a.Merge(b);
        EXPECT_EQ(ok, c.ok) << c.aMin << ".." << c.aMax << " with " << c.bMin << ".." << c.bMax;
        if (!ok) {
            // A refused merge must not have narrowed any range.
            EXPECT_EQ(a.DataHeader, before.DataHeader);
            continue;
        }
        EXPECT_EQ(a.DataHeader.U32(hdr::kDevMMin), c.min);
        EXPECT_EQ(a.DataHeader.U32(hdr::kDevMMax), c.max);
        EXPECT_EQ(a.DataHeader.U16(hdr::kDataAMin), c.min);
        EXPECT_EQ(a.DataHeader.U16(hdr::kDataAMax), c.max);
        EXPECT_EQ(a.DataHeader.U64(hdr::kDataVersionMin), c.min);
        EXPECT_EQ(a.DataHeader.U64(hdr::kDataVersionMax), c.max);
    }
}

TEST(BootloaderFileMerge, ValueMaskPairsJoinOrContradict) {
    const struct {
        std::uint16_t aValue, aMask, bValue, bMask;
        bool ok;
        std::uint16_t value, mask;
    } cases[] = {
        {1, 1, 0, 1, false, 0, 0},
        {1, 1, 2, 2, true, 3, 3},
        {1, 1, 1, 3, true, 1, 3},
        {0, 0, 6, 6, true, 6, 6},
    };
    // Where both masks cover a bit, the values must agree, so 1/1 against 0/1 disagree on bit 0
    // and are refused. Otherwise values and masks are ORed: 1/1 with 2/2 gives 3/3, 1/1 with 1/3
    // gives 1/3, and 0/0 with 6/6 gives 6/6.
    for (const auto& c : cases) {
        // The same rule runs once on the device pair and once on the firmware pair of the data
        // header.
        for (bool device : {true, false}) {
            DataSpec sa, sb;
            if (device) {
                sa.device = {.FValue = c.aValue, .FMask = c.aMask};
                sb.device = {.FValue = c.bValue, .FMask = c.bMask};
            } else {
                sa.FValue = c.aValue;
                sa.FMask = c.aMask;
                sb.FValue = c.bValue;
                sb.FMask = c.bMask;
            }
            TBootloaderFile a = MakeData(sa);
            const bool ok = a.Merge(MakeData(sb));
            EXPECT_EQ(ok, c.ok) << (device ? "device " : "firmware ") << c.aValue << "/" << c.aMask
                                << " with " << c.bValue << "/" << c.bMask;
            if (ok && device) {
                EXPECT_EQ(a.DataHeader.U32(hdr::kDevFValue), c.value);
                EXPECT_EQ(a.DataHeader.U32(hdr::kDevFMask), c.mask);
            } else if (ok) {
                EXPECT_EQ(a.DataHeader.U16(hdr::kDataFValue), c.value);
                EXPECT_EQ(a.DataHeader.U16(hdr::kDataFMask), c.mask);
            }
        }
    }
}

TEST(BootloaderFileMerge, SeedIsTakenOnlyWhenTheOtherIsScrambled) {
    // Merging unscrambled with unscrambled keeps seed 0. Merging a scrambled file takes its seed,
    // and a later unscrambled merge does not reset it.
    TBootloaderFile a = MakeData({.seed = 0});
    ASSERT_TRUE(a.Merge(MakeData({.seed = 0})));
    EXPECT_EQ(a.DataHeader.Seed(), 0u);
    const TBootloaderFile scrambled = MakeData({.seed = 5});
    ASSERT_TRUE(a.Merge(scrambled));
    EXPECT_EQ(a.DataHeader.Seed(), scrambled.DataHeader.Seed());
    const std::uint32_t kept = a.DataHeader.Seed();
    ASSERT_TRUE(a.Merge(MakeData({.seed = 0})));
    EXPECT_EQ(a.DataHeader.Seed(), kept);
}

TEST(BootloaderFileMerge, RefusedMergeLeavesTheFileAsItWas) {
    // The pages would merge and the firmware would be taken before the
    // contradicting pair is found.
    TBootloaderFile a = MakeData({.pages = {1}, .FValue = 1, .FMask = 1});
    const TBootloaderFile before = a;
    TBootloaderFile b = MakeCombined({}, {.pages = {2}, .FValue = 0, .FMask = 1});
    // Bit 0 must be 1 in a and 0 in b, so the merge fails. The file must then show neither b's
    // firmware nor page 2.
    EXPECT_FALSE(a.Merge(b));
    EXPECT_FALSE(a.HasFirmware());
    EXPECT_EQ(Bytes(a).substr(kBlockSize), Bytes(before).substr(kBlockSize));
    EXPECT_EQ(a.DataHeader, before.DataHeader);
}

TEST(BootloaderFile, SectionMergedAboveTheLimitIsNotWritten) {
    std::vector<std::uint32_t> low, high;
    for (std::uint32_t p = 0; p < 3000; ++p) {
        low.push_back(p);
        high.push_back(p + 3000);
    }
    TBootloaderFile a = MakeData({.pages = low});
    ASSERT_TRUE(a.Merge(MakeData({.pages = high})));
    // 3000 + 3000 pages plus the index give 6001 blocks. Merge allows this, but Write refuses a
    // section above the 4096-block limit that Parse enforces.
    EXPECT_EQ(a.DataBlocks.size(), 6001u);
    std::ostringstream out;
    EXPECT_FALSE(a.Write(out));
}

TEST(BootloaderFileSave, EmptyFileSavesAsAnEmptyFile) {
    tools::TempDir dir;
    TBootloaderFile empty;
    ASSERT_TRUE(empty.Save(dir / "empty.bin"));
    // Saving a file with no sections creates a file of zero bytes rather than failing.
    struct stat st {};
    ASSERT_EQ(stat((dir / "empty.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST(BootloaderFileSave, SavedFileLoadsBack) {
    tools::TempDir dir;
    TBootloaderFile file = MakeCombined({.name = "saved"}, {.pages = {0xC00}});
    ASSERT_TRUE(file.Save(dir / "c.bin"));
    TBootloaderFile back;
    ASSERT_TRUE(back.Load(dir / "c.bin"));
    EXPECT_EQ(back.FirmwareName(), "saved");
    // The saved bytes equal what the loaded object writes again.
    EXPECT_EQ(tools::ReadFile(dir / "c.bin"), Bytes(back));
    // Load fails on a path that does not exist.
    EXPECT_FALSE(back.Load(dir / "missing.bin"));
    EXPECT_FALSE(back.Load(dir.Path())); // a folder is no file
}

TEST(BootloaderFileSave, FailedSaveLeavesNoPartialFileAndTheOldOneUntouched) {
    tools::TempDir dir;
    TBootloaderFile file = MakeFirmware();
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(file.Save(dir / "no-such-folder/out.bin"));

    // A write that fails (a section too large to be read again) keeps the old file.
    tools::WriteFile(dir / "old.bin", "previous content");
    std::vector<std::uint32_t> pages;
    for (std::uint32_t p = 0; p < 4200; ++p) {
        pages.push_back(p);
    }
    TBootloaderFile big = MakeData({.pages = {1}});
    TBL_PageVector many;
    for (std::uint32_t p : pages) {
        many.push_back(tools::MakePage(p));
    }
    // BuildBlocks writes 4201 blocks straight into DataBlocks, past the 4096 limit, so writing the
    // file fails.
    BuildBlocks(many, big.DataBlocks);
    EXPECT_FALSE(big.Save(dir / "old.bin"));
    // old.bin still holds its previous content after the failed save.
    EXPECT_EQ(tools::ReadFile(dir / "old.bin"), "previous content");

    if (geteuid() != 0) { // root writes into read-only folders
        const std::string locked = dir / "locked";
        ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
        tools::WriteFile(locked + "/out.bin", "kept");
        // The folder becomes read-only after out.bin is written, so the save can neither create
        // nor replace a file there, and out.bin keeps its old content.
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        EXPECT_FALSE(file.Save(locked + "/out.bin"));
        EXPECT_EQ(tools::ReadFile(locked + "/out.bin"), "kept");
    }
}

} // namespace

namespace {

// Every scrambled file ever written depends on the two tables: they must not change.
TEST(Scrambling, TablesAreTheFixedOnes) {
    // Each table is checked by its CRC against a fixed value, so a change to any one entry shows
    // up.
    EXPECT_EQ(Crc32(kFirmwareScramblingTable.data(), kFirmwareScramblingTable.size()), 0xF1CDFDFBu);
    EXPECT_EQ(Crc32(kDataScramblingTable.data(), kDataScramblingTable.size()), 0x55FB5611u);
}

TEST(BootloaderFile, APipePutInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter) {
    tools::TempDir dir;
    const std::string path = dir / "fw.bin";
    tools::WriteFile(path, Bytes(MakeFirmware({.name = "ZOR 2.1", .blocks = 3})));
    TBootloaderFile file;
    // The first load of a real file shows that the path itself is readable.
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(file.FirmwareName(), "ZOR 2.1");
    // The same name, now a named pipe that nobody writes to: opening it for
    // reading in the ordinary way would wait for ever.
    std::filesystem::remove(path);
    // mkfifo puts a named pipe at the same path.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // The load runs inside WithinDeadline, so an open that blocks cannot hang the test run.
    EXPECT_FALSE(test_support::WithinDeadline([&] { return TBootloaderFile().Load(path); }));
}

} // namespace
