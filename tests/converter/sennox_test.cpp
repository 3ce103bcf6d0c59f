// SENNOX through the real executable: messages, exit codes and the files
// that remain, the data file byte by byte, and the merge through a loader.
#include "library/bootloader_file.h"
#include "library/crc32.h"
#include "platform/process.h"
#include "tests/support/within_deadline.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Every set below starts with this identity header.
const std::string kHead = "[Settings]\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\n";

// The example set whose description is known.
const std::string kExample = kHead +
                             "GsfOn=10000\nRlfOn=10500\nRestartMode=2\nIgnitionCount=4\n"
                             "IgnitionCycleSize=720\nMinEngineSpeed=1800\nGsfT1=100\nGsfT2=250\n"
                             "GsfT3=200\nRlfT1=100\nRlfT2=100\nComment=Road bike, GSF\n";

// out gathers all captured output, and tests compare it whole, so any extra text the converter
// prints fails them.
struct SennoxRun {
    int exitCode = -1;
    std::string out;
};

// Each test runs in a fresh temporary folder that is also the working directory, so relative names
// given to the converter land in dir_.
class SennoxTest : public ::testing::Test {
protected:
    // The binary folder is read before the directory changes, and TearDown restores the old
    // working directory before temp_ is destroyed.
    void SetUp() override {
        binDir_ = tools::BinDir();
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override { fs::current_path(oldCwd_); }

    // Runs the converter, or a given copy of it, with argv[0] set to its path. A copy elsewhere
    // changes where the converter looks for loaders and firmware, as later tests show.
    SennoxRun Sennox(std::vector<std::string> args, const std::string& program = "") {
        const std::string path = program.empty() ? (binDir_ / "sennox").string() : program;
        args.insert(args.begin(), path);
        SennoxRun r;
        platform::ProcessOptions o;
        o.captureOutput = true;
        o.onOutput = [&r](const char* data, std::size_t n) { r.out.append(data, n); };
        const auto result = platform::RunProcess(path, args, o);
        // A run ended by a signal fails the test here; exitCode is still copied.
        EXPECT_TRUE(result.exited) << "sennox did not end normally";
        r.exitCode = result.exitCode;
        return r;
    }

    // Sorted names let whole folder listings be compared with a vector literal, which also catches
    // stray temporary files.
    std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A copy of sennox in its own folder, for loaders placed next to it.
    fs::path CopyOfSennox() {
        // The copy sits in dir_/bin, so loader scripts and firmware placed there are next to the
        // program.
        const fs::path bin = dir_ / "bin";
        fs::create_directories(bin);
        fs::copy_file(binDir_ / "sennox", bin / "sennox");
        return bin / "sennox";
    }
    // A loader script that records its arguments and joins its inputs.
    static void FakeLoader(const fs::path& p, int exitCode) {
        // The script writes its arguments one per line to <name>.args beside itself, concatenates
        // the second and third into the fourth, and exits with exitCode. With "-m fw.bin set.$fw
        // set.dat" the output becomes the firmware followed by the data file.
        tools::WriteFile(
            p, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/" + p.filename().string() +
                   ".args\"\ncat \"$2\" \"$3\" > \"$4\"\nexit " + std::to_string(exitCode) + "\n");
        // owner_all gives the owner read, write and execute, so the converter can start the
        // script.
        fs::permissions(p, fs::perms::owner_all);
    }

    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
    fs::path binDir_, oldCwd_;
};

TEST_F(SennoxTest, WithoutArgumentsTheUsageIsShownAndNothingTouched) {
    // With no arguments only the usage text is printed, the exit code is 1 and the folder stays
    // empty.
    const SennoxRun r = Sennox({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ZOR parameter set converter V1.0.19\n"
                     "SYNTAX: SENNOX [options] input-file[.ini] [output-file[.dat]]\n\n");
    EXPECT_TRUE(Entries(dir_).empty());
}

// The input gains .ini only when it has no extension. The output, unless given, is the input with
// its extension replaced by .dat. A backslash counts as a folder separator, a dot in a folder name
// is no extension, a leading '-' is no option, and arguments past the second are ignored.
TEST_F(SennoxTest, DefaultExtensionsAndOutputNames) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string output;
    } cases[] = {
        {{"set"}, "set.ini", "set.dat"},
        {{"my.set"}, "my.set", "my.dat"},
        {{"set.ini", "out"}, "set.ini", "out.dat"},
        {{"set.ini", "out.bin"}, "set.ini", "out.bin"},
        {{"sub\\set"}, "sub/set.ini", "sub/set.dat"},
        {{"v1.2/set"}, "v1.2/set.ini", "v1.2/set.dat"},
        {{"-x"}, "-x.ini", "-x.dat"},
        {{"a.ini", "b.dat", "ignored", "more"}, "a.ini", "b.dat"},
    };
    for (const Case& c : cases) {
        tools::WriteFile(dir_ / c.input, kExample);
        const SennoxRun r = Sennox(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.input << r.out;
        EXPECT_EQ(r.out, "") << c.input;
        // 792 bytes is the whole data file: a 264-byte header, a 264-byte index block and a
        // 264-byte page block.
        EXPECT_EQ(fs::file_size(dir_ / c.output), 792u) << c.output;
        // Removing the output keeps the next case from finding an earlier one.
        fs::remove(dir_ / c.output);
    }
}

// An output name as long as the folder takes is written and replaced like
// any other.
TEST_F(SennoxTest, OutputsWithTheLongestNamesAreWritten) {
    tools::WriteFile(dir_ / "set.ini", kExample);
    // Names of 250 and 255 characters are each written twice, so the second run replaces an
    // existing output.
    for (const std::size_t length : {250u, 255u}) {
        const std::string out = std::string(length - 4, 'o') + ".dat";
        for (int round = 0; round < 2; ++round) {
            const SennoxRun r = Sennox({"set.ini", out});
            EXPECT_EQ(r.exitCode, 0) << length << r.out;
            EXPECT_EQ(fs::file_size(dir_ / out), 792u) << length;
        }
        fs::remove(dir_ / out);
        // Only the input remains, so no temporary file built from the long name is left behind.
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"set.ini"}) << "no temporary file";
    }
}

TEST_F(SennoxTest, InputErrorsPrintTheirLineAndLeaveAnEmptyOutput) {
    // Idle 0 with Min 0 and Max 255 fails the gear-lever rule.
    const std::string lever = "[GearLever]\nMin=0\nMax=255\nIdle=0\n";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"[Settings]\nGsfOn=1\n", "Invalid input file!"},
        {"", "Invalid input file!"},
        {std::string("\x00\x01\xff[Settings]\n", 14), "Invalid input file!"},
        {kHead + lever, "Invalid gear lever positions!"},
        {kHead + "RestartMode=5\n", "Invalid restart mode!"},
        {kHead + "MaxBreakDuration=6\n", "Invalid max break duration!"},
        {kHead + "CylinderCount=0\n", "Invalid cylinder count!"},
    };
    // Every input error prints its message, exits with 1 and still leaves an empty set.dat, and
    // the input file is not modified. The binary case passes length 14 so its leading zero byte is
    // kept.
    for (const Case& c : cases) {
        tools::WriteFile(dir_ / "set.ini", c.text);
        const SennoxRun r = Sennox({"set.ini"});
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_EQ(r.out, c.message + "\n");
        ASSERT_TRUE(fs::exists(dir_ / "set.dat")) << c.message;
        EXPECT_EQ(fs::file_size(dir_ / "set.dat"), 0u) << c.message;
        EXPECT_EQ(tools::ReadFile(dir_ / "set.ini"), c.text);
    }
}

TEST_F(SennoxTest, AnInputAboveTheSizeCapIsInvalid) {
    std::string big = kExample;
    // Padding with line feeds only adds empty lines, so the set is valid apart from its 1024 ×
    // 1024 + 1 bytes. The size is reported as an invalid input, not as one that cannot be opened.
    big.resize(1024 * 1024 + 1, '\n');
    tools::WriteFile(dir_ / "big.ini", big);
    const SennoxRun r = Sennox({"big"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Invalid input file!\n");
}

TEST_F(SennoxTest, AMissingInputCreatesNothing) {
    // A missing input, a folder named like the input and a named pipe all report that the input
    // cannot be opened, and none creates an output.
    const SennoxRun r = Sennox({"missing"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Cannot open input file!\n");
    EXPECT_TRUE(Entries(dir_).empty());
    fs::create_directory(dir_ / "folder.ini");
    EXPECT_EQ(Sennox({"folder"}).out, "Cannot open input file!\n");
    EXPECT_FALSE(fs::exists(dir_ / "folder.dat"));
    // A named pipe that nobody writes to is refused, not waited on.
    ASSERT_EQ(mkfifo((dir_ / "pipe.ini").c_str(), 0644), 0);
    const SennoxRun pipe = test_support::WithinDeadline([&] { return Sennox({"pipe"}); });
    EXPECT_EQ(pipe.exitCode, 1);
    EXPECT_EQ(pipe.out, "Cannot open input file!\n");
    EXPECT_FALSE(fs::exists(dir_ / "pipe.dat"));
}

TEST_F(SennoxTest, TheInputIsNeverItsOwnOutput) {
    tools::WriteFile(dir_ / "set.ini", kExample);
    // The symlink shows the check compares the files themselves, not only their names; all three
    // outputs are refused and the input is unchanged.
    fs::create_symlink(dir_ / "set.ini", dir_ / "alias.ini");
    for (const char* output : {"set.ini", "./set.ini", "alias.ini"}) {
        const SennoxRun r = Sennox({"set.ini", output});
        EXPECT_EQ(r.exitCode, 1) << output;
        EXPECT_EQ(r.out, "Cannot create output file!\n") << output;
        EXPECT_EQ(tools::ReadFile(dir_ / "set.ini"), kExample) << output;
    }
}

TEST_F(SennoxTest, TheFirmwareIsNeverTheOutput) {
    // Writing the data file over the firmware it names would destroy the
    // firmware before the merge could read it.
    tools::WriteFile(dir_ / "fw.bin", "FIRMWARE");
    // The alias is refused like the direct name.
    fs::create_symlink(dir_ / "fw.bin", dir_ / "alias.bin");
    tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=fw.bin\n");
    for (const char* output : {"fw.bin", "./fw.bin", "alias.bin"}) {
        const SennoxRun r = Sennox({"set", output});
        EXPECT_EQ(r.exitCode, 1) << output;
        EXPECT_EQ(r.out, "Cannot create output file!\n") << output;
        EXPECT_EQ(tools::ReadFile(dir_ / "fw.bin"), "FIRMWARE") << output;
    }
    // No output or temporary file is left.
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"alias.bin", "fw.bin", "set.ini"}));
}

TEST_F(SennoxTest, TheFirmwareIsNeverTheOutputEvenWhenTheSetIsInvalid) {
    // An input error leaves an empty output; that output must still not be
    // the firmware the set names, nor may an overlong firmware name that
    // leads to it remove it.
    tools::WriteFile(dir_ / "fw.bin", "FIRMWARE");
    std::string longName = "fw.bin";
    // Prefixing "./" until the name exceeds 259 characters gives 260 characters (6 for fw.bin plus
    // 127 prefixes). The name still reaches fw.bin but trips the name-length rule.
    while (longName.size() <= 259) {
        longName = "./" + longName;
    }
    const std::string sets[] = {
        kExample + "Firmware=fw.bin\nMaxBreakDuration=6\n",
        kExample + "Firmware=fw.bin\nCylinderCount=9\n",
        kExample + "Firmware=fw.bin\n[GearLever]\nMin=0\nMax=255\n",
        kExample + "Firmware=" + longName + "\n",
    };
    // Each set fails a rule, yet the output fw.bin is refused as the firmware, so no empty output
    // replaces it.
    for (const std::string& set : sets) {
        tools::WriteFile(dir_ / "set.ini", set);
        const SennoxRun r = Sennox({"set", "fw.bin"});
        EXPECT_EQ(r.exitCode, 1) << set;
        EXPECT_EQ(r.out, "Cannot create output file!\n") << set;
        EXPECT_EQ(tools::ReadFile(dir_ / "fw.bin"), "FIRMWARE") << set;
    }
}

TEST_F(SennoxTest, AnOutputThatCannotBeCreated) {
    tools::WriteFile(dir_ / "set.ini", kExample);
    fs::create_directory(dir_ / "out.dat");
    // A missing folder and a folder named like the output both make creation fail, and the listing
    // shows nothing else was made.
    EXPECT_EQ(Sennox({"set", "missing/out.dat"}).out, "Cannot create output file!\n");
    EXPECT_EQ(Sennox({"set", "out.dat"}).out, "Cannot create output file!\n");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"out.dat", "set.ini"}));
}

// An earlier output that its owner made read-only (or a link to one) could
// not be opened for writing: the converter refuses it and it keeps its
// content, also when the set names a firmware to merge.
TEST_F(SennoxTest, AReadOnlyOutputIsRefusedAndKept) {
    tools::WriteFile(dir_ / "fw.bin", "FIRMWARE");
    tools::WriteFile(dir_ / "set.ini", kExample);
    tools::WriteFile(dir_ / "merge.ini", kExample + "Firmware=fw.bin\n");
    tools::WriteFile(dir_ / "out.dat", "earlier output");
    // 0444 leaves the file readable but writable by nobody.
    ASSERT_EQ(chmod((dir_ / "out.dat").c_str(), 0444), 0);
    // The link target is relative, so it resolves inside dir_.
    fs::create_symlink("out.dat", dir_ / "link.dat");
    const std::vector<std::string> before = Entries(dir_);
    // Both the plain set and the one naming a firmware are refused before any merge, and the
    // listing stays unchanged, so no temporary file remains.
    for (const char* set : {"set", "merge"}) {
        for (const char* output : {"out.dat", "link.dat"}) {
            SCOPED_TRACE(std::string(set) + " to " + output);
            const SennoxRun r = Sennox({set, output});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "Cannot create output file!\n");
            EXPECT_EQ(tools::ReadFile(dir_ / "out.dat"), "earlier output");
            EXPECT_TRUE(fs::is_symlink(dir_ / "link.dat"));
            EXPECT_EQ(Entries(dir_), before);
        }
    }
}

TEST_F(SennoxTest, ADataFileThatCannotBeWrittenLeavesNoOutput) {
    tools::WriteFile(dir_ / "set.ini", kExample);
    // A file-size limit of 512 bytes lets the output be created but not the
    // 792-byte data file be written (the signal for it is ignored, so the
    // write fails instead).
    const std::string sennox = (binDir_ / "sennox").string();
    SennoxRun r;
    platform::ProcessOptions o;
    o.captureOutput = true;
    o.onOutput = [&r](const char* data, std::size_t n) { r.out.append(data, n); };
    // The shell sets the limit and ignores the signal, then replaces itself with the converter,
    // whose path arrives as $0 with "set" as argument. Both settings carry over to the converter.
    const auto result = platform::RunProcess(
        "/bin/sh", {"sh", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" set", sennox}, o);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 1);
    // The failed write prints nothing, exits with 1 and leaves no partial output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"set.ini"});
}

TEST_F(SennoxTest, OverlongPathsAreRefusedWithoutOutput) {
    tools::WriteFile(dir_ / "set.ini", kExample);
    // A 300-character name is refused both as input and as output, with exit code 1.
    const std::string longName(300, 'n');
    EXPECT_EQ(Sennox({longName}).exitCode, 1);
    EXPECT_EQ(Sennox({"set", longName}).exitCode, 1);
    // 256 characters plus ".ini" is one more than a path may hold.
    EXPECT_EQ(Sennox({std::string(256, 'n')}).exitCode, 1);
    // A 260-character firmware name fails the rule; unlike the other input errors, no empty output
    // is left, as the listing shows.
    tools::WriteFile(dir_ / "fw.ini", kHead + "Firmware=" + std::string(260, 'f') + "\n");
    const SennoxRun r = Sennox({"fw"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"fw.ini", "set.ini"}));
}

TEST_F(SennoxTest, TheDataFileFieldByField) {
    // The set's Title replaces the base name in the header.
    tools::WriteFile(dir_ / "road.ini", kExample + "Title=Road bike 2006\n");
    const timespec times[2] = {{946684860, 0}, {946684860, 0}}; // 2000-01-01 00:01:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "road.ini").c_str(), times, 0), 0);
    ASSERT_EQ(Sennox({"road"}).exitCode, 0);
    const std::string file = tools::ReadFile(dir_ / "road.dat");
    ASSERT_EQ(file.size(), 792u);
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
    // Both readers assemble little-endian values from the raw bytes.
    auto u16 = [&](std::size_t o) { return static_cast<unsigned>(b[o] | (b[o + 1] << 8)); };
    auto u32 = [&](std::size_t o) {
        return static_cast<std::uint32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16)) |
               (static_cast<std::uint32_t>(b[o + 3]) << 24);
    };
    // Header.
    EXPECT_EQ(u32(0), 0x15D9CBE8u);
    EXPECT_EQ(u32(4), 2u);
    // The checksum covers everything after its own field: bytes 12 to 263 (252 bytes) and 264 to
    // 791 (528 bytes). It starts from all ones and is complemented at the end.
    EXPECT_EQ(u32(8), ~Crc32Update(b + 264, 528, Crc32Update(b + 12, 252, 0xFFFFFFFFu)));
    EXPECT_EQ(u32(12), 0u);
    EXPECT_EQ(u16(16), 1u);
    EXPECT_EQ(u16(18), 1u);
    EXPECT_EQ(u16(40), 1u);
    EXPECT_EQ(u16(42), 1u);
    EXPECT_EQ(u32(52), 60u);
    EXPECT_EQ(std::string(file.data() + 56), "Road bike 2006");
    EXPECT_EQ(u32(182), 20041001u);
    EXPECT_EQ(u32(186), 20041002u);
    EXPECT_EQ(u32(206), 1u);
    EXPECT_EQ(u32(210), 1u);
    // Header byte ranges that hold set values; every other header byte from 16 to 263 must be
    // zero.
    const std::size_t setFields[][2] = {{0, 16},   {16, 20},   {40, 44},  {52, 56},
                                        {56, 136}, {182, 190}, {206, 214}};
    for (std::size_t i = 16; i < 264; ++i) {
        bool inField = false;
        for (const auto& f : setFields) {
            inField = inField || (i >= f[0] && i < f[1]);
        }
        if (!inField) {
            EXPECT_EQ(b[i], 0) << "header byte " << i;
        }
    }
    // The 14-character title is followed by zeros up to byte 136.
    for (std::size_t i = 56 + 14; i < 136; ++i) {
        EXPECT_EQ(b[i], 0) << "title byte " << i;
    }
    // Index block.
    const std::uint8_t* index = b + 264;
    // The index block starts right after the 264-byte header, and its 260 bytes are followed by
    // their CRC at 524.
    EXPECT_EQ(u16(264), 0u);
    EXPECT_EQ(u16(266), 0u);
    EXPECT_EQ(u32(268), 0xFEA49B43u);
    EXPECT_EQ(u16(272), 0u); // sector mask
    EXPECT_EQ(u16(274), 1u); // page count
    // Bytes 12 to 259 of the index are all zero.
    for (std::size_t i = 12; i < 260; ++i) {
        EXPECT_EQ(index[i], 0) << "index byte " << i;
    }
    EXPECT_EQ(u32(264 + 260), Crc32(index, 260));
    // Page block with the parameter block.
    const std::uint8_t* page = b + 528;
    EXPECT_EQ(u16(528), 0xDDu);
    EXPECT_EQ(u16(530), 1u);
    EXPECT_EQ(u32(528 + 260), Crc32(page, 260));
    // The 256-byte parameter block sits 4 bytes into the page, after the page value 0xDD and the 1
    // that follows it.
    const std::uint8_t* block = page + 4;
    const std::uint8_t head[] = {0x9F, 0xBA, 0x01, 0x00, 0xFA, 0x00, 0x07, 0x02, 0x00, 0x01, 0x08,
                                 0x07, 0,    0,    0,    0,    0,    0,    0x50, 0x40, 0x03, 0x04,
                                 0xD0, 0x02, 0,    0,    0,    0,    0x10, 0x27, 0x1C, 0x25, 0,
                                 0,    0x64, 0x00, 0xFA, 0x00, 0xC8, 0x00, 0x04, 0x29, 0xF7, 0x26,
                                 0x64, 0x00, 0x64, 0x00, 0,    0,    0,    0,    0,    0};
    // The first 54 bytes are the numeric fields, compared byte for byte.
    EXPECT_EQ(std::memcmp(block, head, sizeof head), 0);
    // The description at 54 and the comment at 182 are zero-terminated, and byte 255, the block's
    // last, must be zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 54),
              "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
              "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 182), "Road bike, GSF");
    EXPECT_EQ(block[255], 0);

    // The library reads it back: one data section of two blocks, header as written.
    TBootloaderFile read;
    // Reading back through the library checks the layout another way: no firmware, two data
    // blocks, header and title as written, and block 1 equal to the page's parameter block.
    ASSERT_TRUE(read.Load((dir_ / "road.dat").string()));
    EXPECT_FALSE(read.HasFirmware());
    ASSERT_EQ(read.DataBlocks.size(), 2u);
    EXPECT_EQ(std::memcmp(read.DataHeader.bytes, b, 264), 0);
    EXPECT_EQ(read.DataTitle(), "Road bike 2006");
    EXPECT_EQ(std::memcmp(read.DataBlocks[1].data, block, 256), 0);
}

TEST_F(SennoxTest, WithoutTitleTheInputsBaseNameIsTheTitle) {
    // The input lies in a folder whose name contains a dot, and its own name contains a space.
    tools::WriteFile(dir_ / "v1.0/touring bike.ini", kHead);
    ASSERT_EQ(Sennox({"v1.0/touring bike"}).exitCode, 0);
    TBootloaderFile read;
    ASSERT_TRUE(read.Load((dir_ / "v1.0/touring bike.dat").string()));
    // The title is the base name without folder or extension, and with no Comment key the same
    // name fills the comment at 182.
    EXPECT_EQ(read.DataTitle(), "touring bike");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.DataBlocks[1].data) + 182),
              "touring bike");
}

TEST_F(SennoxTest, AFirmwareThatDoesNotExistGivesTheDataFileAlone) {
    // An empty name, a missing folder and a missing file all leave the 792-byte data file alone,
    // with exit code 0 and no temporary set.$fw.
    for (const char* fw : {"", "nowhere/fw.bin", "missing.bin"}) {
        tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=" + std::string(fw) + "\n");
        const SennoxRun r = Sennox({"set"});
        EXPECT_EQ(r.exitCode, 0) << fw;
        EXPECT_EQ(fs::file_size(dir_ / "set.dat"), 792u) << fw;
        EXPECT_FALSE(fs::exists(dir_ / "set.$fw"));
    }
}

TEST_F(SennoxTest, TorvikcNextToTheConverterIsPreferred) {
    const fs::path sennox = CopyOfSennox();
    // Both loaders sit next to the copied converter, but only torvikc may be run.
    FakeLoader(dir_ / "bin" / "torvikc", 0);
    FakeLoader(dir_ / "bin" / "torvik", 0);
    tools::WriteFile(dir_ / "sets" / "fw.bin", "FIRMWARE");
    tools::WriteFile(dir_ / "sets" / "set.ini", kExample + "Firmware=fw.bin\n");
    // The output folder out does not exist yet.
    const SennoxRun r = Sennox({"sets/set", "out/set.a.dat"}, sennox.string());
    // The output folder does not exist: nothing is merged.
    EXPECT_EQ(r.out, "Cannot create output file!\n");
    fs::create_directory(dir_ / "out");
    const SennoxRun ok = Sennox({"sets/set", "out/set.a.dat"}, sennox.string());
    EXPECT_EQ(ok.exitCode, 0) << ok.out;
    // The firmware path is resolved against the set's folder. The temporary name is the output's
    // folder and name up to its first dot plus .$fw, so out/set.a.dat gives out/set.$fw.
    EXPECT_EQ(tools::ReadFile(dir_ / "bin" / "torvikc.args"),
              "-m\nsets/fw.bin\nout/set.$fw\nout/set.a.dat\n");
    EXPECT_FALSE(fs::exists(dir_ / "bin" / "torvik.args"));
    // The fake loader concatenated firmware and data file into 8 + 792 bytes, and the temporary
    // file is gone.
    const std::string merged = tools::ReadFile(dir_ / "out" / "set.a.dat");
    EXPECT_EQ(merged.substr(0, 8), "FIRMWARE");
    EXPECT_EQ(merged.size(), 8u + 792u);
    EXPECT_EQ(Entries(dir_ / "out"), std::vector<std::string>{"set.a.dat"});
}

TEST_F(SennoxTest, WithoutTorvikcTorvikNextToTheConverterMerges) {
    const fs::path sennox = CopyOfSennox();
    FakeLoader(dir_ / "bin" / "torvik", 0);
    // The firmware is beside the program, not beside the set, and reaches torvik as the full path
    // where it was found.
    tools::WriteFile(dir_ / "bin" / "fw.bin", "FW"); // found next to the program
    tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=fw.bin\n");
    const SennoxRun r = Sennox({"set"}, sennox.string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // torvik receives --merge where torvikc receives -m.
    EXPECT_EQ(tools::ReadFile(dir_ / "bin" / "torvik.args"),
              "--merge\n" + (dir_ / "bin" / "fw.bin").string() + "\nset.$fw\nset.dat\n");
}

TEST_F(SennoxTest, AFailedMergeLeavesNeitherOutputNorTemporaryFile) {
    const fs::path sennox = CopyOfSennox();
    tools::WriteFile(dir_ / "fw.bin", "FW");
    tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=fw.bin\n");
    // An old temporary file with the merge's name exists before the run and must be gone after it.
    tools::WriteFile(dir_ / "set.$fw", "an old temporary file");
    // A loader that fails after writing something.
    FakeLoader(dir_ / "bin" / "torvikc", 3);
    // Exit code 3 ends the run with code 1 and no output text. Neither output nor temporary file
    // remains, and the firmware is unchanged.
    SennoxRun r = Sennox({"set"}, sennox.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"bin", "fw.bin", "set.ini"}));
    // A loader that is killed by a signal.
    tools::WriteFile(dir_ / "bin" / "torvikc", "#!/bin/sh\nkill -KILL $$\n");
    // A loader killed by a signal counts as failed in the same way.
    r = Sennox({"set"}, sennox.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"bin", "fw.bin", "set.ini"}));
    // No loader at all.
    fs::remove(dir_ / "bin" / "torvikc");
    // With neither loader present the merge cannot run, so the run fails with the same cleanup.
    r = Sennox({"set"}, sennox.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"bin", "fw.bin", "set.ini"}));
    EXPECT_EQ(tools::ReadFile(dir_ / "fw.bin"), "FW");
}

TEST_F(SennoxTest, TheTemporaryNameNeverDestroysTheInput) {
    const fs::path sennox = CopyOfSennox();
    FakeLoader(dir_ / "bin" / "torvikc", 0);
    tools::WriteFile(dir_ / "fw.bin", "FW");
    // set.$fw gives the output set.dat, whose temporary name is set.$fw.
    const std::string text = kExample + "Firmware=fw.bin\n";
    // The input is named set.$fw, so its output set.dat would use the input itself as the
    // temporary file.
    tools::WriteFile(dir_ / "set.$fw", text);
    const SennoxRun r = Sennox({"set.$fw"}, sennox.string());
    // The run is refused before anything is written: the input is intact, there is no set.dat and
    // the loader was never called.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(tools::ReadFile(dir_ / "set.$fw"), text);
    EXPECT_FALSE(fs::exists(dir_ / "set.dat"));
    EXPECT_FALSE(fs::exists(dir_ / "bin" / "torvikc.args"));
}

TEST_F(SennoxTest, TheExamplesConvert) {
    // The example sets from the source tree must convert, and each description must start with the
    // expected prefix.
    const std::string source = tools::SourceDir();
    const std::pair<const char*, const char*> examples[] = {
        {"road-bike-gsf", "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-"},
        {"road-bike-rbd",
         "Sba9f-0001 C07 D01 R02 N02 I02-02d0 F0000-0000-0000-ffff-ffff-ffff-1770-2328"},
        {"gear-lever", "Sba9f-0001 C07 R01 N01 G1-ff-80-96-be-f0-64-3c-0f"},
    };
    for (const auto& [name, description] : examples) {
        fs::copy_file(fs::path(source) / "examples" / (std::string(name) + ".ini"),
                      dir_ / (std::string(name) + ".ini"));
        const SennoxRun r = Sennox({name});
        ASSERT_EQ(r.exitCode, 0) << name << r.out;
        TBootloaderFile read;
        ASSERT_TRUE(read.Load((dir_ / (std::string(name) + ".dat")).string())) << name;
        const std::string text(reinterpret_cast<const char*>(read.DataBlocks[1].data) + 54);
        EXPECT_EQ(text.substr(0, std::strlen(description)), description) << name;
    }
}

TEST_F(SennoxTest, MergesThroughTorvikIntoOneCombinedFile) {
    // Uses the real torvik from the build folder, and skips when it was not built.
    if (!fs::exists(binDir_ / "torvik")) {
        GTEST_SKIP() << "torvik is not built";
    }
    // A six-block firmware file made by the test fixtures.
    const TBootloaderFile firmware = tools::MakeFirmware({.name = "ZOR 2.1", .blocks = 6});
    tools::WriteFile(dir_ / "fw.bin", tools::Bytes(firmware));
    tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=fw.bin\n");
    const SennoxRun r = Sennox({"set.ini", "combined.bin"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The merge leaves only the combined output, with no temporary file.
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"combined.bin", "fw.bin", "set.ini"}));
    TBootloaderFile merged;
    ASSERT_TRUE(merged.Load((dir_ / "combined.bin").string()));
    // The combined file holds the firmware's name and blocks plus the two data blocks, with page
    // 0xDD and the set's base name as title.
    EXPECT_EQ(merged.FirmwareName(), "ZOR 2.1");
    EXPECT_EQ(merged.FirmwareBlocks.size(), 6u);
    ASSERT_EQ(merged.DataBlocks.size(), 2u);
    EXPECT_EQ(merged.DataBlocks[1].page, 0xDD);
    EXPECT_EQ(merged.DataTitle(), "set");
}

TEST_F(SennoxTest, AMergeThatTorvikRefusesFails) {
    if (!fs::exists(binDir_ / "torvik")) {
        GTEST_SKIP() << "torvik is not built";
    }
    // A firmware that is not a bootloader file makes torvik fail, so the run exits with 1 and
    // leaves no output or temporary file.
    tools::WriteFile(dir_ / "fw.bin", "not a bootloader file");
    tools::WriteFile(dir_ / "set.ini", kExample + "Firmware=fw.bin\n");
    const SennoxRun r = Sennox({"set"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"fw.bin", "set.ini"}));
}

} // namespace
