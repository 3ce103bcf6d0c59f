/*
 * Checks how TBootloaderFiles writes and reads archives, both through in-memory binary streams and
 * through files in a temporary folder. Write and Read wrap string streams so each test works on
 * plain byte strings. Numbered builds lists of one-block firmware files named fw0, fw1 and so on,
 * so a round trip can show that order is kept. The tests check the directory layout: magic, then
 * count, then one size word per file, then zero words to the end of the directory blocks. They
 * also check that a single file is written without a directory and that bad archives leave an
 * empty list. Save and Load must refuse empty lists, members without sections and anything that is
 * not a regular file, and a failed Save must leave an existing file as it was.
 */
#include "library/bootloader_files.h"
#include "library/byte_order.h"
#include "tests/support/within_deadline.h"
#include "tools/bootloader_fixtures.h"
#include "tools/temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tools::Bytes;
using tools::MakeCombined;
using tools::MakeData;
using tools::MakeFirmware;

// Reads through GetU32 from the same byte-order library the archive code uses, so comparisons hold
// whatever byte order that library defines.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    return GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset);
}

// EXPECT_TRUE only records a failure, so the caller still gets whatever reached the stream.
std::string Write(TBootloaderFiles& files) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(files.Write(out));
    // Moving the stream out of the rvalue hands over its buffer instead of copying the whole
    // archive.
    return std::move(out).str();
}

// The list is taken by reference so callers can check what a failed Read leaves in it.
bool Read(const std::string& bytes, TBootloaderFiles& files) {
    std::istringstream in(bytes, std::ios::binary);
    return files.Read(in);
}

// Small files with distinct names, so that order can be checked.
TBootloaderFiles Numbered(std::size_t count) {
    TBootloaderFiles files;
    for (std::size_t i = 0; i < count; ++i) {
        files.push_back(MakeFirmware({.name = "fw" + std::to_string(i), .blocks = 1}));
    }
    return files;
}

// The directory is read as 66-word blocks, and magic and count take the first two words. One block
// therefore holds 64 sizes, so 65 files need a second block. 130 files give 2 + 130 = 132 words,
// which fit exactly in two blocks, while 131 files need three.
TEST(Archive, DirectoryGrowsBy66FilesABlock) {
    const struct {
        std::size_t files, blocks;
    } cases[] = {{2, 1}, {64, 1}, {65, 2}, {130, 2}, {131, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(ArchiveDirectoryBlocks(static_cast<std::uint32_t>(c.files)), c.blocks) << c.files;
        TBootloaderFiles files = Numbered(c.files);
        const std::string bytes = Write(files);
        // Each file is a header and one block.
        EXPECT_EQ(bytes.size(), (c.blocks + 2 * c.files) * kBlockSize) << c.files;
        EXPECT_EQ(U32At(bytes, 0), kArchiveMagic);
        EXPECT_EQ(U32At(bytes, 4), c.files);
        for (std::size_t i = 0; i < c.files; ++i) {
            // A size counts records, not bytes: a header plus one block gives 2.
            ASSERT_EQ(U32At(bytes, 8 + 4 * i), 2u) << i;
        }
        // The words run from just after the last size to the end of the last directory block. For
        // 2 files, that is words 4 to 65.
        for (std::size_t w = c.files + 2; w < c.blocks * 66; ++w) {
            ASSERT_EQ(U32At(bytes, 4 * w), 0u) << w; // reserved words stay 0
        }

        TBootloaderFiles back;
        // Reading back must keep the order, so the first and last names are compared.
        ASSERT_TRUE(Read(bytes, back)) << c.files;
        ASSERT_EQ(back.size(), c.files);
        EXPECT_EQ(back.front().FirmwareName(), "fw0");
        EXPECT_EQ(back.back().FirmwareName(), "fw" + std::to_string(c.files - 1));
    }
}

TEST(Archive, SizesCountTheRecordsOfEachFile) {
    TBootloaderFiles files;
    files.push_back(MakeCombined({.blocks = 10}, {.pages = {1, 2}})); // 10 + 3 blocks
    files.push_back(MakeFirmware({.blocks = 10}));
    const std::string bytes = Write(files);
    EXPECT_EQ(U32At(bytes, 8), 16u); // image header, 1 + 10, 1 + 3
    EXPECT_EQ(U32At(bytes, 12), 11u);
    // One directory block, then 16 records for the combined file and 11 for the plain one.
    EXPECT_EQ(bytes.size(), (1 + 16 + 11) * kBlockSize);
}

TEST(Archive, OneFileIsWrittenPlainAndReadsBackAsOne) {
    TBootloaderFiles files;
    files.push_back(MakeData({.pages = {3}}));
    const std::string bytes = Write(files);
    // A lone file is written as its own bytes, with no directory, so the output starts with
    // kDataMagic rather than kArchiveMagic.
    EXPECT_EQ(bytes, Bytes(files.front()));
    EXPECT_EQ(U32At(bytes, 0), kDataMagic);

    TBootloaderFiles back;
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back.front().HasData());
}

TEST(Archive, ReadingStartsAtTheStreamPosition) {
    TBootloaderFiles files = Numbered(3);
    // "prefix" is 6 bytes long, so seekg(6) puts the stream at the archive's first byte; Read must
    // start there rather than at offset 0.
    const std::string bytes = "prefix" + Write(files);
    std::istringstream in(bytes, std::ios::binary);
    in.seekg(6);
    TBootloaderFiles back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.size(), 3u);
}

TEST(Archive, WrongSizesInTheDirectoryDoNotMatter) {
    TBootloaderFiles files = Numbered(3);
    std::string bytes = Write(files);
    // Only the first size word is overwritten (3 becomes 77). Read still yields all three files,
    // so this outcome does not depend on that word.
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 8, 77);
    TBootloaderFiles back;
    EXPECT_TRUE(Read(bytes, back));
    EXPECT_EQ(back.size(), 3u);
}

// Each case must make Read return false and empty a list that held one file. The bad-CRC case
// flips the last byte, which belongs to the second file. The 100-file archive needs 102 words, so
// two directory blocks, and only the first is kept. The nested case keeps the first directory
// block (count 2) and follows it with two whole archives as its members.
TEST(Archive, BadArchivesReadAsAnEmptyList) {
    TBootloaderFiles two = Numbered(2);
    const std::string good = Write(two);
    auto with = [&](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    auto setU32 = [](std::string& b, std::size_t offset, std::uint32_t v) {
        PutU32(reinterpret_cast<std::uint8_t*>(b.data()) + offset, v);
    };
    TBootloaderFiles hundred = Numbered(100);
    const std::string large = Write(hundred);

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"short directory", good.substr(0, 200)},
        {"count 0", with([&](std::string& b) { setU32(b, 4, 0); })},
        {"count absurd for the size", with([&](std::string& b) { setU32(b, 4, 0xFFFFFFFF); })},
        {"count one more than there are", with([&](std::string& b) { setU32(b, 4, 3); })},
        {"second file with a bad CRC", with([](std::string& b) { b[b.size() - 1] ^= 1; })},
        {"second directory block missing", large.substr(0, kBlockSize)},
        {"archive inside an archive",
         [&] {
             TBootloaderFiles inner = Numbered(2);
             std::string innerBytes = Write(inner);
             std::string outer = good.substr(0, kBlockSize) + innerBytes + innerBytes;
             return outer;
         }()},
    };
    for (const auto& c : cases) {
        // The list starts with one file so that clearing on failure can be seen.
        TBootloaderFiles files = Numbered(1);
        EXPECT_FALSE(Read(c.bytes, files)) << c.what;
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(Archive, EmptyListIsNotWritten) {
    TBootloaderFiles none;
    std::ostringstream out;
    EXPECT_FALSE(none.Write(out));
    EXPECT_TRUE(out.str().empty());

    tools::TempDir dir;
    // Save of an empty list returns false, and the path reads back empty afterwards.
    EXPECT_FALSE(none.Save(dir / "none.bin"));
    EXPECT_TRUE(tools::ReadFile(dir / "none.bin").empty());
}

TEST(Archive, AMemberWithoutSectionsIsNotWritten) {
    // A member without sections would give a directory entry of size 0,
    // and no reader accepts such an archive: writing it must not succeed.
    TBootloaderFiles files;
    files.push_back(MakeFirmware({}));
    // A default-constructed member is added after a valid one, so the failure comes from the
    // second entry.
    files.emplace_back();
    std::ostringstream out;
    EXPECT_FALSE(files.Write(out));

    tools::TempDir dir;
    tools::WriteFile(dir / "old.bin", "old");
    EXPECT_FALSE(files.Save(dir / "old.bin"));
    // The refused Save leaves the earlier contents in place.
    EXPECT_EQ(tools::ReadFile(dir / "old.bin"), "old");
}

TEST(Archive, SaveAndLoad) {
    tools::TempDir dir;
    TBootloaderFiles files = Numbered(2);
    files.push_back(MakeData({.pages = {7}, .seed = 3}));
    ASSERT_TRUE(files.Save(dir / "all.bin"));
    TBootloaderFiles back;
    ASSERT_TRUE(back.Load(dir / "all.bin"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[2].HasData());
    // A failed Load also empties a list that held three files.
    EXPECT_FALSE(back.Load(dir / "missing.bin"));
    EXPECT_TRUE(back.empty());

    tools::WriteFile(dir / "old.bin", "old");
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(files.Save(dir / "missing-folder/all.bin"));
}

TEST(Archive, WhatIsNoRegularFileIsNotLoadedAndNeverWaitedOn) {
    // A named pipe without a writer would hold an open for reading for ever.
    tools::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    TBootloaderFiles files = Numbered(1);
    TBootloaderFile file;
    // A named pipe, a directory and a character device: none is a regular file. Both the list's
    // Load and a single file's Load are run under WithinDeadline and must come out false.
    for (const std::string& path : {dir / "pipe", dir.Path(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(test_support::WithinDeadline([&] { return files.Load(path); }));
        EXPECT_TRUE(files.empty());
        EXPECT_FALSE(test_support::WithinDeadline([&] { return file.Load(path); }));
    }
}

// The same path first holds a real archive that loads, so the later refusal comes from the path
// now being a pipe. The list loaded before must also be emptied.
TEST(Archive, APipePutInPlaceOfTheArchiveIsRefusedWithoutWaitingForAWriter) {
    tools::TempDir dir;
    const std::string path = dir / "all.bin";
    TBootloaderFiles files = Numbered(2);
    ASSERT_TRUE(files.Save(path));
    TBootloaderFiles back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.size(), 2u);
    // The same name, now a named pipe that nobody writes to.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(test_support::WithinDeadline([&] { return back.Load(path); }));
    EXPECT_TRUE(back.empty());
}

} // namespace
