/*
 * Checks that WriteParameterFile turns a parameter block into INI text with a fixed key order, and
 * that ReadParameterFile restores the same block. Every expected text is built from four parts:
 * kHead, the keys that sit between CylinderCount and RestartMode, kMiddle, and the keys after
 * MinEngineSpeed. Each case therefore spells out only the keys it adds. The fixture writes into a
 * fresh temporary folder and reads the file back as raw bytes. Round trips compare the
 * DescribeBlock text, which gives a readable difference, and raw memory, which also catches bytes
 * the description leaves out.
 */
#include "block_text.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "random_block.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace paramset;
namespace fs = std::filesystem;

namespace {

// These are the keys a fresh block always produces ahead of the optional function keys; every
// expectation here relies on the CR LF line ends.
const std::string kHead = "[Settings]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\r\nComment=\r\n"
                          "MaxBreakDuration=0\r\nIgnitionCount=4\r\nCylinderCount=1\r\n";
// These always-written keys separate the leading optional keys from the trailing ones.
const std::string kMiddle = "RestartMode=2\r\nIgnitionCycleSize=720\r\nMinEngineSpeed=1800\r\n";

class ParameterWriterTest : public ::testing::Test {
protected:
    // Writes the block to path_ and returns the file's exact bytes. A failed write is recorded as
    // a test failure, but whatever file is there is still read.
    std::string Written(const ParameterBlock& b) {
        EXPECT_TRUE(WriteParameterFile(b, path_));
        return tools::ReadFile(path_);
    }
    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
    // Every test writes the same name inside its own temporary folder, so tests never see each
    // other's files.
    const std::string path_ = (dir_ / "set.ini").string();
};

ParameterBlock Fresh() {
    ParameterBlock b;
    InitParameterBlock(b);
    return b;
}

TEST_F(ParameterWriterTest, FreshRecordWritesTheAlwaysKeysAndReadsBack) {
    const ParameterBlock b = Fresh();
    EXPECT_EQ(Written(b), kHead + kMiddle);
    ParameterSet back;
    // Set to 1 so the last check shows that the reader clears it when the file has a Comment key,
    // even an empty one.
    back.CommentMissing = 1;
    ASSERT_TRUE(ReadParameterFile(back, path_));
    EXPECT_EQ(DescribeBlock(back.Block), DescribeBlock(b));
    // The raw comparison passes only if every byte of the block, including the comment storage,
    // matches.
    EXPECT_EQ(std::memcmp(&back.Block, &b, sizeof b), 0);
    EXPECT_EQ(back.CommentMissing, 0);
}

struct WriterCase {
    const char* name;
    // Applied to a fresh block before it is written.
    std::function<void(ParameterBlock&)> change;
    std::string before; // keys between CylinderCount and RestartMode
    std::string after;  // keys after MinEngineSpeed
};

// Sets the GSF speeds with every time marked unused, the form in which no GsfT key is written.
void SetGsf(ParameterBlock& b, std::uint16_t on, std::uint16_t off) {
    b.GsfOn = on, b.GsfOff = off;
    b.GsfT1 = b.GsfT2 = b.GsfT3 = kTimeUnused;
}

// The times are set after SetGsf so a case controls all three. SetGsf's 6000/5700 is a 95% ratio,
// which is left out, so only the time keys appear after kMiddle.
void SetGsfTimes(ParameterBlock& b, std::uint16_t t1, std::uint16_t t2, std::uint16_t t3) {
    SetGsf(b, 6000, 5700);
    b.GsfT1 = t1, b.GsfT2 = t2, b.GsfT3 = t3;
}

TEST_F(ParameterWriterTest, KeyOrderAndLeaveOutRules) {
    // Off values are written as percentages of On: 5800 of 6000 gives 96.667%, 9600 of 10000 gives
    // 96% and 0 gives 0%. When T1 and T2 are 0, only T3 is written, under the name GsfT1; any
    // other mix writes all three. PopSet is written as a fifth of the stored number, so 101 gives
    // 20.2% and -3 gives -0.6%. HardwareConfiguration 0x17 is written in decimal as 23.
    const WriterCase cases[] = {
        {"both 95 percent, no times",
         [](ParameterBlock& b) {
             SetGsf(b, 6000, 5700);
             // 6175 of 6500 is 95%, so, as for GSF at 5700 of 6000, no Off key is written; both On
             // keys still come before kMiddle.
             b.RlfOn = 6500, b.RlfOff = 6175;
             b.RlfT1 = b.RlfT2 = kTimeUnused;
         },
         "GsfOn=6000\r\nRlfOn=6500\r\n", ""},
        {"ratio with decimals", [](ParameterBlock& b) { SetGsf(b, 6000, 5800); }, "GsfOn=6000\r\n",
         "GsfOff=96.667%\r\n"},
        {"ratio 0", [](ParameterBlock& b) { SetGsf(b, 6000, 0); }, "GsfOn=6000\r\n",
         "GsfOff=0%\r\n"},
        {"ratio near 95 left out", [](ParameterBlock& b) { SetGsf(b, 6000, 5698); },
         "GsfOn=6000\r\n", ""},
        {"whole ratio", [](ParameterBlock& b) { SetGsf(b, 10000, 9600); }, "GsfOn=10000\r\n",
         "GsfOff=96%\r\n"},
        {"single GSF time", [](ParameterBlock& b) { SetGsfTimes(b, 0, 0, 120); }, "GsfOn=6000\r\n",
         "GsfT1=120\r\n"},
        {"single GSF time 0", [](ParameterBlock& b) { SetGsfTimes(b, 0, 0, 0); }, "GsfOn=6000\r\n",
         "GsfT1=0\r\n"},
        {"three GSF times", [](ParameterBlock& b) { SetGsfTimes(b, 0, 5, 7); }, "GsfOn=6000\r\n",
         "GsfT1=0\r\nGsfT2=5\r\nGsfT3=7\r\n"},
        {"unused first time", [](ParameterBlock& b) { SetGsfTimes(b, 65535, 5, 7); },
         "GsfOn=6000\r\n", "GsfT1=65535\r\nGsfT2=5\r\nGsfT3=7\r\n"},
        {"no GSF, no GSF keys",
         [](ParameterBlock& b) { b.GsfT1 = b.GsfT2 = b.GsfT3 = 300, b.GsfOff = 100; }, "", ""},
        {"RLF not valid", [](ParameterBlock& b) { b.RlfOn = 9000, b.RlfOff = 9500; }, "", ""},
        {"RLF with ratio and times",
         [](ParameterBlock& b) { b.RlfOn = 9000, b.RlfOff = 9000, b.RlfT1 = 1, b.RlfT2 = 2; },
         "RlfOn=9000\r\n", "RlfOff=100%\r\nRlfT1=1\r\nRlfT2=2\r\n"},
        {"GSF before RLF keys",
         [](ParameterBlock& b) {
             // Times 1, 2 and 3 force the three-key form, and GsfOff 3000 of 6000 gives 50%.
             SetGsfTimes(b, 1, 2, 3);
             b.GsfOff = 3000;
             // In the output, all GSF keys come before all RLF keys, in both the leading and the
             // trailing group.
             b.RlfOn = 7000, b.RlfOff = 3500, b.RlfT1 = b.RlfT2 = 100;
         },
         "GsfOn=6000\r\nRlfOn=7000\r\n",
         "GsfOff=50%\r\nGsfT1=1\r\nGsfT2=2\r\nGsfT3=3\r\nRlfOff=50%\r\nRlfT1=100\r\nRlfT2=100\r\n"},
        {"RBD", [](ParameterBlock& b) { b.RbdBegin = 3000, b.RbdEnd = 4000; },
         "RbdBegin=3000\r\nRbdEnd=4000\r\n", ""},
        {"hardware and GsfT0",
         [](ParameterBlock& b) { b.HardwareConfiguration = 0x17, b.GsfT0 = 5; }, "",
         "HardwareConfiguration=23\r\nGsfT0=5\r\n"},
        {"Pop texts",
         [](ParameterBlock& b) {
             // The "Pop without second speed" case shows that PopRpm1 is left out when it keeps
             // its fresh value, while PopRpm0 and both PopSet keys are still written.
             b.PopRpm0 = 5000, b.PopSet0 = 101, b.PopRpm1 = 6000, b.PopSet1 = -3;
         },
         "", "PopRpm0=5000\r\nPopSet0=20.2%\r\nPopRpm1=6000\r\nPopSet1=-0.6%\r\n"},
        {"Pop whole", [](ParameterBlock& b) { b.PopRpm1 = 6000, b.PopSet0 = 100; }, "",
         "PopRpm0=0\r\nPopSet0=20%\r\nPopRpm1=6000\r\nPopSet1=0%\r\n"},
        {"Pop without second speed", [](ParameterBlock& b) { b.PopSet0 = 5; }, "",
         "PopRpm0=0\r\nPopSet0=1%\r\nPopSet1=0%\r\n"},
        {"Tc keys",
         [](ParameterBlock& b) { b.TcRpmMin = 1, b.TcRpmOn = 2, b.TcRpmOff = 3, b.TcCount = 4; },
         "", "TcRpmMin=1\r\nTcRpmOn=2\r\nTcRpmOff=3\r\nTcCount=4\r\n"},
        {"TcCycle alone", [](ParameterBlock& b) { b.TcFlashCycle = 0xE050; }, "", "TcCycle=7\r\n"},
        {"TcFlash alone", [](ParameterBlock& b) { b.TcFlashCycle = 0x4051; }, "", "TcFlash=81\r\n"},
    };
    // Each case starts from its own fresh block, so no change leaks into the next case.
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterBlock b = Fresh();
        c.change(b);
        EXPECT_EQ(Written(b), kHead + c.before + kMiddle + c.after);
    }
}

TEST_F(ParameterWriterTest, NoCycleSizeEndsAfterTheRlfKeys) {
    ParameterBlock b = Fresh();
    // With a zero cycle size the file ends after the RLF keys, so PopRpm0 and TcCount are set but
    // not written. A fresh block's RLF times come out as 100.
    b.IgnitionCycleSize = 0;
    b.PopRpm0 = 100, b.TcCount = 9;
    b.RlfOn = 9000, b.RlfOff = 9000;
    EXPECT_EQ(Written(b), kHead +
                              "RlfOn=9000\r\nRestartMode=2\r\nIgnitionCycleSize=0\r\n"
                              "MinEngineSpeed=1800\r\nRlfOff=100%\r\nRlfT1=100\r\nRlfT2=100\r\n");
}

TEST_F(ParameterWriterTest, CommentAndUnusableRecordsAreWrittenAsTheyAre) {
    ParameterBlock b = Fresh();
    b.CylinderCount = 0;
    // The quotes are written as they are, with no escaping.
    SetComment(b, "Road 4 cyl \"tuned\"");
    const std::string text = Written(b);
    EXPECT_NE(text.find("\r\nComment=Road 4 cyl \"tuned\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCylinderCount=0\r\n"), std::string::npos);
    // A line break in the comment stays inside its one line.
    SetComment(b, "one\r\nGsfOn=9000");
    EXPECT_NE(Written(b).find("\r\nComment=one  GsfOn=9000\r\n"), std::string::npos);
    // A 73-character comment, the longest these tests store, is written in full.
    std::string full(73, 'z');
    SetComment(b, full);
    EXPECT_NE(Written(b).find("\r\nComment=" + full + "\r\n"), std::string::npos);
}

TEST_F(ParameterWriterTest, ReplacesAnOldFileWhole) {
    // Another section, and a Settings key the writer does not produce, must both vanish: the
    // writer replaces the whole file rather than editing keys in it.
    tools::WriteFile(path_, "[Other]\r\nX=1\r\n[Settings]\r\nGsfOn=1\r\nTitle=t\r\n");
    EXPECT_EQ(Written(Fresh()), kHead + kMiddle);
    // Only set.ini may remain, which shows the temporary file used to replace the target does not
    // linger.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "set.ini"); // no temporary file left
}

TEST_F(ParameterWriterTest, FailedWriteReportsFalseAndLeavesNoFile) {
    // A folder given as the target must make the write fail, and the folder must stay a folder.
    EXPECT_FALSE(WriteParameterFile(Fresh(), dir_.string())); // a folder
    EXPECT_TRUE(fs::is_directory(dir_));
    // A target inside a folder that does not exist must also fail.
    EXPECT_FALSE(WriteParameterFile(Fresh(), (dir_ / "missing" / "set.ini").string()));
    // Neither failed attempt may leave a temporary file in dir_.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ParameterWriterTest, HandMadeRecordsReadBackUnchanged) {
    // These are hand-picked edge records. They cover extreme field values, the single-time form
    // after unused earlier times, RBD with GSF and RLF at one speed, and a 73-character comment.
    std::vector<std::function<void(ParameterBlock&)>> changes = {
        [](ParameterBlock&) {},
        [](ParameterBlock& b) { SetGsf(b, 6000, 5800); },
        [](ParameterBlock& b) { SetGsfTimes(b, 0, 0, 80); },
        [](ParameterBlock& b) { SetGsfTimes(b, 65535, 65535, 4); },
        [](ParameterBlock& b) {
            b.RbdBegin = 10000, b.RbdEnd = 10500, b.RlfOn = b.GsfOn = 10550;
            b.RlfOff = b.GsfOff = 10550;
            b.RlfT1 = b.RlfT2 = kTimeUnused;
        },
        [](ParameterBlock& b) {
            b.HardwareConfiguration = 0xC0, b.MaxBreakDuration = 5, b.RestartMode = 4;
            b.CylinderCount = b.IgnitionCount = 2, b.IgnitionCycleSize = 360;
            b.MinEngineSpeed = 0, b.GsfT0 = 65535;
            b.PopRpm0 = 4000, b.PopSet0 = -127, b.PopRpm1 = 4000, b.PopSet1 = 127;
            b.TcRpmMin = 65535, b.TcFlashCycle = 0xFFFF, b.TcCount = 0;
            SetComment(b, std::string(73, 'c'));
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        ParameterBlock b = Fresh();
        changes[i](b);
        ASSERT_TRUE(WriteParameterFile(b, path_));
        ParameterSet back;
        // The return value is not checked here; the two comparisons below decide the result.
        ReadParameterFile(back, path_);
        EXPECT_EQ(DescribeBlock(back.Block), DescribeBlock(b));
        EXPECT_EQ(std::memcmp(&back.Block, &b, sizeof b), 0);
    }
}

TEST(ParameterWriterRoundTrip, RandomExpressibleRecordsReadBackUnchanged) {
    // A fixed seed gives the same 500 records on every run, so the record index in a failure can
    // be reproduced.
    std::mt19937 rng(20041001);
    for (int i = 0; i < 500; ++i) {
        const ParameterBlock b = RandomExpressible(rng);
        // An in-memory INI object, so this loop writes no files and tests WriteParameterSet and
        // ReadParameterSet directly.
        platform::TMemIniFile ini;
        ASSERT_TRUE(WriteParameterSet(b, ini));
        ParameterSet back;
        ReadParameterSet(back, ini);
        // ASSERT stops at the first bad record instead of reporting every later one.
        ASSERT_EQ(DescribeBlock(back.Block), DescribeBlock(b)) << "record " << i;
        ASSERT_EQ(std::memcmp(&back.Block, &b, sizeof b), 0) << "record " << i;
    }
}

} // namespace
