/*
 * Drives ReadParameterText and ReadParameterFile through tables of cases to fix how a file's text
 * becomes a ParameterBlock: which identities open a set, how values are rounded, clamped,
 * defaulted and normalised, how older names and repeated keys resolve, and how the comment is
 * taken. RunCases fills the set with 0x5A, reads kHead, the case's lines and a Comment, and
 * compares against DefaultsOnly with the case's edits applied, as DescribeBlock text, byte for
 * byte and by the returned usability. The ParameterFileTest cases add what reading from disk does:
 * trimming, unquoting and taking the file name as comment.
 */
#include "block_text.h"
#include "paramset/parameter_set_reader.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace paramset;
namespace fs = std::filesystem;

namespace {

const std::string kHead = "[Settings]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\r\n";

// What a file with nothing but its identity reads as.
ParameterBlock DefaultsOnly() {
    // InitParameterBlock's record with the three values in which a read file without those keys
    // differs from it.
    ParameterBlock b;
    InitParameterBlock(b);
    b.RestartMode = 3;
    b.IgnitionCount = 1;
    b.MinEngineSpeed = 0;
    return b;
}

struct ReaderCase {
    const char* name;
    std::string lines; // after the identity
    // A null expect means the case must read as DefaultsOnly with comment "x"; usable is the
    // return value required, false where the case makes the set unusable.
    std::function<void(ParameterBlock&)> expect;
    bool usable = true;
};

void RunCases(const std::vector<ReaderCase>& cases) {
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        // Filling with 0x5A makes any field the reader fails to set differ from the expectation.
        std::memset(&set.Block, 0x5A, sizeof set.Block);
        set.CommentMissing = 0x5A;
        // A Comment key is always appended, so every case expects comment "x" and CommentMissing
        // 0.
        const bool result = ReadParameterText(set, kHead + c.lines + "Comment=x\r\n");
        ParameterBlock expected = DefaultsOnly();
        SetComment(expected, "x");
        if (c.expect)
            c.expect(expected);
        EXPECT_EQ(DescribeBlock(set.Block), DescribeBlock(expected));
        EXPECT_EQ(std::memcmp(&set.Block, &expected, sizeof expected), 0);
        EXPECT_EQ(result, c.usable);
        EXPECT_EQ(set.CommentMissing, 0);
    }
}

TEST(ParameterSetReaderTest, IdentityFormsAndDefaults) {
    // Accepted: the GUID identity in either letter case and the older [Id] section; with the [Id]
    // form, a different Id under Settings does not matter. Without a Comment key, CommentMissing
    // becomes 1.
    const char* accepted[] = {
        "[Settings]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}",
        "[Settings]\r\nId={6ca2b223-69bd-45dc-b27d-3d22763eec06}",
        "[Id]\r\nId=1.20041001.1",
        "[Id]\r\nId=1.20041001.1\r\n[Settings]\r\nId=other",
    };
    for (const char* text : accepted) {
        SCOPED_TRACE(text);
        ParameterSet set;
        set.CommentMissing = 0;
        EXPECT_TRUE(ReadParameterText(set, text));
        EXPECT_EQ(DescribeBlock(set.Block), DescribeBlock(DefaultsOnly()));
        EXPECT_EQ(set.CommentMissing, 1);
    }
    // Refused: empty text, an older identity with a trailing character or blank (in-memory text is
    // not trimmed), a GUID differing in its last digit, the identity under another section, and
    // the identity before any section.
    const char* refused[] = {
        "",
        "[Id]\r\nId=1.20041001.1x",
        "[Id]\r\nId=1.20041001.1 ",
        "[Settings]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC07}",
        "[Other]\r\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}",
        "Id={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\r\n[Settings]",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        ParameterSet set;
        std::memset(&set.Block, 0x5A, sizeof set.Block);
        set.CommentMissing = 0x5A;
        EXPECT_FALSE(ReadParameterText(set, text));
        // A refused text leaves every byte of the block and CommentMissing exactly as they were.
        for (std::size_t i = 0; i < sizeof set.Block; ++i)
            ASSERT_EQ(reinterpret_cast<const unsigned char*>(&set.Block)[i], 0x5A);
        EXPECT_EQ(set.CommentMissing, 0x5A);
    }
}

TEST(ParameterSetReaderTest, SpeedsAndRatios) {
    RunCases({
        {"GsfOff missing is 95%", "GsfOn=6000\r\n",
         [](ParameterBlock& b) {
             // With no off-speed the reader takes 95% of GsfOn: 6000 × 0.95 = 5700. A valid GSF
             // without times reads its three times as 0xFFFF.
             b.GsfOn = 6000, b.GsfOff = 5700;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"percent with fraction", "GsfOn=6000\r\nGsfOff=96.5%\r\n",
         [](ParameterBlock& b) {
             // 96.5% of 6000 is 5790.
             b.GsfOn = 6000, b.GsfOff = 5790;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"percent above 100 is a number", "GsfOn=6000\r\nGsfOff=150%\r\n",
         [](ParameterBlock& b) {
             // A percentage above 100 is not a ratio: 150% reads as the plain off-speed 150.
             b.GsfOn = 6000, b.GsfOff = 150;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"0% is 0", "GsfOn=6000\r\nGsfOff=0%\r\n",
         [](ParameterBlock& b) {
             // An explicit 0% or an empty value gives off-speed 0 instead of the 95% default.
             b.GsfOn = 6000;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"plain off-speed", "GsfOn=6000\r\nGsfOff=5800\r\n",
         [](ParameterBlock& b) {
             b.GsfOn = 6000, b.GsfOff = 5800;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"empty GsfOff is 0", "GsfOn=6000\r\nGsfOff=\r\n",
         [](ParameterBlock& b) {
             b.GsfOn = 6000;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"older RpmFlashOff", "GsfOn=6000\r\nRpmFlashOff=90%\r\n",
         [](ParameterBlock& b) {
             // The older RpmFlashOff applies when GsfOff is absent: 90% of 6000 is 5400.
             b.GsfOn = 6000, b.GsfOff = 5400;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"GsfOff wins over RpmFlashOff", "GsfOn=6000\r\nRpmFlashOff=90%\r\nGsfOff=5000\r\n",
         [](ParameterBlock& b) {
             // GsfOff wins although RpmFlashOff comes first in the file.
             b.GsfOn = 6000, b.GsfOff = 5000;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"older RpmFlashOn", "RpmFlashOn=7000\r\n",
         [](ParameterBlock& b) {
             // RpmFlashOn stands for GsfOn, and the off-speed defaults to 95%: 7000 × 0.95 = 6650.
             b.GsfOn = 7000, b.GsfOff = 6650;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"empty GsfOn falls back to RpmFlashOn", "GsfOn=\r\nRpmFlashOn=7000\r\n",
         [](ParameterBlock& b) {
             // An empty GsfOn counts as missing, so the older key is used, unlike an empty GsfOff,
             // which reads as 0.
             b.GsfOn = 7000, b.GsfOff = 6650;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"RLF alone also stands for the GSF", "RlfOn=8000\r\n",
         [](ParameterBlock& b) {
             // RLF on its own is copied into the GSF too, at 8000 and 95% of it, 7600; only the
             // RLF times read 0xFFFF, as a GSF not below the RLF is not valid.
             b.RlfOn = b.GsfOn = 8000;
             b.RlfOff = b.GsfOff = 7600;
             b.RlfT1 = b.RlfT2 = 0xFFFF;
         }},
        {"older RLF keys", "GsfOn=6000\r\nRlRpmFlashOn=8000\r\nRlRpmFlashOff=50%\r\n",
         [](ParameterBlock& b) {
             b.GsfOn = 6000, b.GsfOff = 5700, b.RlfOn = 8000, b.RlfOff = 4000;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
             b.RlfT1 = b.RlfT2 = 0xFFFF;
         }},
        {"RBD end raised to its begin", "RbdBegin=3000\r\nRbdEnd=2000\r\n",
         [](ParameterBlock& b) { b.RbdBegin = b.RbdEnd = 3000; }},
    });
}

TEST(ParameterSetReaderTest, TimeForms) {
    // Each expectation is a valid GSF, 6000 on and 5700 off, with the three times given.
    auto gsf = [](std::uint16_t t1, std::uint16_t t2, std::uint16_t t3) {
        return [=](ParameterBlock& b) {
            b.GsfOn = 6000, b.GsfOff = 5700;
            b.GsfT1 = t1, b.GsfT2 = t2, b.GsfT3 = t3;
        };
    };
    // Worked values from the cases: a lone GsfT1 moves to the third place (0, 0, 50), and GsfMode
    // 1 does the same with GsfT1 alone; GsfMode 0 drops all three; -5 keeps its low 16 bits, 65536
    // - 5 = 0xFFFB; 70000 - 65536 = 4464, 65536 wraps to 0 and 2.5 rounds to 3; GsfT3 wins over
    // T3; an invalid GSF without times keeps the defaults' times; T5 is RlfT2.
    RunCases({
        {"valid GSF without times", "GsfOn=6000\r\n", gsf(0xFFFF, 0xFFFF, 0xFFFF)},
        {"single time", "GsfOn=6000\r\nGsfT1=50\r\n", gsf(0, 0, 50)},
        {"GsfMode 0 drops the times",
         "GsfOn=6000\r\nGsfMode=0\r\nGsfT1=1\r\nGsfT2=2\r\nGsfT3=3\r\n",
         gsf(0xFFFF, 0xFFFF, 0xFFFF)},
        {"GsfMode 1 keeps t1 alone", "GsfOn=6000\r\nGsfMode=1\r\nGsfT1=80\r\nGsfT2=90\r\n",
         gsf(0, 0, 80)},
        {"GsfMode 2 has no effect", "GsfOn=6000\r\nGsfMode=2\r\nGsfT1=1\r\nGsfT2=2\r\nGsfT3=3\r\n",
         gsf(1, 2, 3)},
        {"negative time keeps its low bits", "GsfOn=6000\r\nGsfT1=-5\r\nGsfT2=1\r\nGsfT3=2\r\n",
         gsf(0xFFFB, 1, 2)},
        {"time beyond a word keeps its low bits",
         "GsfOn=6000\r\nGsfT1=70000\r\nGsfT2=65536\r\nGsfT3=2.5\r\n", gsf(4464, 0, 3)},
        {"older time keys", "GsfOn=6000\r\nT1=7\r\nT2=8\r\nT3=9\r\nGsfT3=10\r\n", gsf(7, 8, 10)},
        {"invalid GSF without times gets the standard times", "GsfOn=6000\r\nGsfOff=6001\r\n",
         [](ParameterBlock& b) { b.GsfOn = 6000, b.GsfOff = 6001; }},
        {"a lone GsfT2 means no GSF times", "GsfT2=5\r\n",
         [](ParameterBlock& b) { b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF; }},
        {"GsfT0 and its older key", "T0=12\r\n", [](ParameterBlock& b) { b.GsfT0 = 12; }},
        {"RLF times", "RlfT1=5\r\nT5=6\r\n", [](ParameterBlock& b) { b.RlfT1 = 5, b.RlfT2 = 6; }},
        {"RlfMode 0", "RlfMode=0\r\nRlfT1=5\r\nRlfT2=6\r\n",
         [](ParameterBlock& b) { b.RlfT1 = b.RlfT2 = 0xFFFF; }},
    });
}

// Values are rounded half up and clamped to the field: 2.5 gives 3, -2.5 gives 0, 1e9 and a
// hundred thousand nines give 65535, 0x10 gives 16 and 1500rpm gives 1500.
TEST(ParameterSetReaderTest, RoundingClampingAndGarbage) {
    // CylinderCount=300 clamps to 255 and the ignition count follows it, making the set unusable,
    // as do RestartMode 5, MaxBreakDuration 6 and no cylinders. Text without a number and nan
    // leave the field unchanged; 1e999 clamps to 65535 while RbdBegin=-1e999 leaves the default;
    // for times, inf, 1e300 and nan all give 0; RestartMode=inf gives 255.
    RunCases({
        {"half up", "RestartMode=2.5\r\n", [](ParameterBlock& b) { b.RestartMode = 3; }},
        {"negative to 0", "RestartMode=-2.5\r\n", [](ParameterBlock& b) { b.RestartMode = 0; }},
        {"byte clamped, set unusable", "CylinderCount=300\r\n",
         [](ParameterBlock& b) { b.CylinderCount = b.IgnitionCount = 255; }, false},
        {"unusable restart mode", "RestartMode=5\r\n", [](ParameterBlock& b) { b.RestartMode = 5; },
         false},
        {"unusable break duration", "MaxBreakDuration=6\r\n",
         [](ParameterBlock& b) { b.MaxBreakDuration = 6; }, false},
        {"no cylinders", "CylinderCount=0\r\n", [](ParameterBlock& b) { b.CylinderCount = 0; },
         false},
        {"word clamped", "MinEngineSpeed=1e9\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 65535; }},
        {"overflowing exponent", "MinEngineSpeed=1e999\r\nRbdBegin=-1e999\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 65535; }},
        {"text without a number", "MinEngineSpeed=fast\r\n", nullptr},
        {"number then text", "MinEngineSpeed=1500rpm\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 1500; }},
        {"blanks after = do not disturb", "MinEngineSpeed=  1500\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 1500; }},
        {"not a number", "MinEngineSpeed=nan\r\nGsfOn=-nan\r\nGsfOff=nan%\r\n", nullptr},
        {"infinite time", "GsfT1=inf\r\nGsfT2=1e300\r\nGsfT3=nan\r\n",
         [](ParameterBlock& b) { b.GsfT1 = 0, b.GsfT2 = 0, b.GsfT3 = 0; }},
        {"hexadecimal as strtod reads it", "MinEngineSpeed=0x10\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 16; }},
        {"very long value", "MinEngineSpeed=" + std::string(100000, '9') + "\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 65535; }},
        {"infinite restart mode", "RestartMode=inf\r\n",
         [](ParameterBlock& b) { b.RestartMode = 255; }, false},
    });
}

TEST(ParameterSetReaderTest, HardwareBits) {
    // HardwareConfiguration, when given, replaces whatever bits the disable keys set, and is
    // clamped like any byte: 1000 gives 255.
    RunCases({
        {"each disable key",
         "DisablePositionSensor=1\r\nDisableForceSensor=0.4\r\nDisableGsfOnForceSensor=-1\r\n"
         "DisableGsfPort=2\r\n",
         [](ParameterBlock& b) { b.HardwareConfiguration = 0x06 | 0x08 | 0x20; }},
        {"sensor keys", "DisableGsfOnSensors=1\r\nDisableDeactivation=1\r\n",
         [](ParameterBlock& b) { b.HardwareConfiguration = 0x03 | 0x18; }},
        {"position key", "DisableGsfOnPositionSensor=1\r\n",
         [](ParameterBlock& b) { b.HardwareConfiguration = 0x17; }},
        {"HardwareConfiguration overrides every disable key",
         "DisablePositionSensor=1\r\nHardwareConfiguration=199\r\n",
         [](ParameterBlock& b) { b.HardwareConfiguration = 199; }},
        {"HardwareConfiguration clamped", "HardwareConfiguration=1000\r\n",
         [](ParameterBlock& b) { b.HardwareConfiguration = 255; }},
    });
}

TEST(ParameterSetReaderTest, TcAndPopOnlyWithACycleSize) {
    // Wraps an expectation with IgnitionCycleSize 720, since the Tc and Pop keys are read only
    // when a cycle size other than 0 is given.
    auto cycle = [](std::function<void(ParameterBlock&)> more) {
        return [more](ParameterBlock& b) {
            b.IgnitionCycleSize = 720;
            more(b);
        };
    };
    const std::string c = "IgnitionCycleSize=720\r\n";
    // TcCycle is held at 7, giving 7 << 13 | 80 = 0xE050; TcFlash keeps 13 bits, 9000 to 808,
    // giving 2 << 13 | 808 = 0x4328.
    RunCases({
        {"TcCount clamped", c + "TcCount=300\r\n",
         cycle([](ParameterBlock& b) { b.TcCount = 255; })},
        {"TcCycle held at 7", c + "TcCycle=9\r\nTcFlash=80\r\n",
         cycle([](ParameterBlock& b) { b.TcFlashCycle = 0xE050; })},
        {"TcFlash keeps 13 bits", c + "TcFlash=9000\r\nTcCycle=2\r\n",
         cycle([](ParameterBlock& b) { b.TcFlashCycle = 0x4328; })},
        {"Tc speeds", c + "TcRpmMin=1\r\nTcRpmOn=2\r\nTcRpmOff=3\r\n",
         cycle([](ParameterBlock& b) { b.TcRpmMin = 1, b.TcRpmOn = 2, b.TcRpmOff = 3; })},
        {"no cycle size: Tc and Pop ignored",
         "TcCycle=9\r\nTcFlash=9000\r\nTcCount=1\r\nPopRpm0=6000\r\nPopSet0=10%\r\n", nullptr},
        {"cycle size 0 ignores them too", "IgnitionCycleSize=0\r\nTcCount=1\r\n", nullptr},
        {"Pop against a speed", c + "PopRpm0=6000\r\nPopSet0=5000\r\nPopRpm1=6000\r\n",
         cycle([](ParameterBlock& b) { b.PopRpm0 = b.PopRpm1 = 6000, b.PopSet0 = 100; })},
        // PopRpm1 (0) lies below PopRpm0: the pair moves to the second place.
        {"Pop alone is exchanged with an empty second", c + "PopRpm0=6000\r\nPopSet0=5000\r\n",
         cycle([](ParameterBlock& b) { b.PopRpm1 = 6000, b.PopSet1 = 100; })},
        {"Pop negative percent", c + "PopSet0=-10%\r\n",
         cycle([](ParameterBlock& b) { b.PopSet0 = -50; })},
        {"Pop at the limit", c + "PopSet0=25.4%\r\n",
         cycle([](ParameterBlock& b) { b.PopSet0 = 127; })},
        {"Pop beyond the limit", c + "PopSet0=25.5%\r\nPopSet1=30%\r\n",
         cycle([](ParameterBlock&) {})},
        {"Pop speed below 1", c + "PopRpm1=6000\r\nPopSet1=0.5\r\n",
         cycle([](ParameterBlock& b) { b.PopRpm1 = 6000; })},
        {"Pop garbage", c + "PopRpm1=6000\r\nPopSet1=inf\r\nPopSet0=nan%\r\n",
         cycle([](ParameterBlock& b) { b.PopRpm1 = 6000; })},
        {"Pop speed huge", c + "PopRpm1=6000\r\nPopSet1=1e308\r\n",
         cycle([](ParameterBlock& b) { b.PopRpm1 = 6000; })},
        {"Pop speeds exchanged with their settings",
         c + "PopRpm0=7000\r\nPopSet0=1%\r\nPopRpm1=5000\r\nPopSet1=2%\r\n",
         cycle([](ParameterBlock& b) {
             // Pop pairs are put in order of speed: 7000 with 1% and 5000 with 2% swap places. The
             // percent rows fit 5 units per percent: 1% is 5, 2% is 10, -10% is -50, 25.4% is 127,
             // while 25.5% and 30% lie beyond the limit and leave their settings as they were.
             b.PopRpm0 = 5000, b.PopSet0 = 10, b.PopRpm1 = 7000, b.PopSet1 = 5;
         })},
    });
}

TEST(ParameterSetReaderTest, CountAndCycleSizeNormalisation) {
    // A zero IgnitionCount becomes the cylinder count with several cylinders, but 4 with one.
    RunCases({
        {"uneven twin keeps degrees per ignition",
         "CylinderCount=2\r\nIgnitionCount=4\r\nIgnitionCycleSize=720\r\n",
         [](ParameterBlock& b) {
             // Degrees per ignition stay the same: 720 / 4 = 180 with four ignitions, 360 / 2 =
             // 180 once the count is set to the two cylinders.
             b.CylinderCount = 2, b.IgnitionCount = 2, b.IgnitionCycleSize = 360;
         }},
        {"three from one", "CylinderCount=3\r\nIgnitionCount=1\r\nIgnitionCycleSize=720\r\n",
         [](ParameterBlock& b) {
             // One ignition over 720 degrees becomes three, one per cylinder, so the cycle grows
             // to 3 × 720 = 2160.
             b.CylinderCount = 3, b.IgnitionCount = 3, b.IgnitionCycleSize = 2160;
         }},
        {"no ignitions with many cylinders", "CylinderCount=3\r\nIgnitionCount=0\r\n",
         [](ParameterBlock& b) { b.CylinderCount = 3, b.IgnitionCount = 3; }},
        {"no ignitions with one cylinder", "CylinderCount=1\r\nIgnitionCount=0\r\n",
         [](ParameterBlock& b) { b.IgnitionCount = 4; }},
        {"cycle size wraps to 0 and becomes 720",
         "CylinderCount=4\r\nIgnitionCount=1\r\nIgnitionCycleSize=16384\r\n",
         [](ParameterBlock& b) {
             // With four cylinders 16384 × 4 = 65536, which wraps to 0 in a 16-bit word, and a
             // cycle size of 0 then becomes 720.
             b.CylinderCount = 4, b.IgnitionCount = 4, b.IgnitionCycleSize = 720;
         }},
    });
}

TEST(ParameterSetReaderTest, CommentRules) {
    ParameterSet set;
    // 80 characters are cut to the 73 the field holds.
    ASSERT_TRUE(ReadParameterText(set, kHead + "Comment=" + std::string(80, 'c')));
    EXPECT_EQ(CommentText(set.Block), std::string(73, 'c'));
    EXPECT_EQ(set.CommentMissing, 0);
    // An empty Comment= still counts as present, so CommentMissing stays 0.
    ASSERT_TRUE(ReadParameterText(set, kHead + "Comment="));
    EXPECT_EQ(CommentText(set.Block), "");
    EXPECT_EQ(set.CommentMissing, 0);
    // In-memory text keeps the blanks around and within the value.
    ASSERT_TRUE(ReadParameterText(set, kHead + "Comment= two  words "));
    EXPECT_EQ(CommentText(set.Block), " two  words ");
    ASSERT_TRUE(ReadParameterText(set, kHead));
    EXPECT_EQ(set.CommentMissing, 1);
}

TEST(ParameterSetReaderTest, InMemoryFirstMatchRules) {
    // Only the first GsfOn counts; in memory a blank before = makes another key name, while letter
    // case in names does not matter.
    RunCases({
        {"first GsfOn wins", "GsfOn=6000\r\nGsfOn=7000\r\n",
         [](ParameterBlock& b) {
             b.GsfOn = 6000, b.GsfOff = 5700;
             b.GsfT1 = b.GsfT2 = b.GsfT3 = 0xFFFF;
         }},
        {"blank before = is another key", "GsfOn =6000\r\n", nullptr},
        {"key names without case", "minenginespeed=1500\r\n",
         [](ParameterBlock& b) { b.MinEngineSpeed = 1500; }},
    });
    ParameterSet set;
    // Keys before the Settings section are not read.
    ASSERT_TRUE(ReadParameterText(set, "MinEngineSpeed=1500\r\n" + kHead));
    EXPECT_EQ(set.Block.MinEngineSpeed, 0);
    // A second Settings section, in any letter case, is not read either, so the first Comment
    // stays.
    ASSERT_TRUE(
        ReadParameterText(set, kHead + "Comment=first\r\n[settings]\r\nMinEngineSpeed=1500"));
    EXPECT_EQ(set.Block.MinEngineSpeed, 0);
    EXPECT_EQ(CommentText(set.Block), "first");
}

// Each test gets its own temporary folder; dir_ is declared after temp_ so it is built from an
// existing folder.
class ParameterFileTest : public ::testing::Test {
protected:
    // Writes text as the file name in the folder; its path.
    std::string Put(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        tools::WriteFile(p, text);
        return p.string();
    }
    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
};

// A missing comment takes the file name with its last extension removed; a name without extension
// stays whole and a long one is cut to 73 characters.
TEST_F(ParameterFileTest, MissingCommentTakesTheFileName) {
    ParameterSet set;
    ASSERT_TRUE(ReadParameterFile(set, Put("Road 4 cyl.std.ini", kHead)));
    EXPECT_EQ(CommentText(set.Block), "Road 4 cyl.std");
    EXPECT_EQ(set.CommentMissing, 1);
    ASSERT_TRUE(ReadParameterFile(set, Put("empty.ini", kHead + "Comment=\r\n")));
    EXPECT_EQ(CommentText(set.Block), "");
    EXPECT_EQ(set.CommentMissing, 0);
    ASSERT_TRUE(ReadParameterFile(set, Put("noext", kHead)));
    EXPECT_EQ(CommentText(set.Block), "noext");
    ASSERT_TRUE(ReadParameterFile(set, Put(std::string(90, 'n') + ".ini", kHead)));
    EXPECT_EQ(CommentText(set.Block), std::string(73, 'n'));
    // Here only "/" separates folders: a colon or backslash belongs to the name.
    ASSERT_TRUE(ReadParameterFile(set, Put("Race 12:30.ini", kHead)));
    EXPECT_EQ(CommentText(set.Block), "Race 12:30");
    ASSERT_TRUE(ReadParameterFile(set, Put("left\\right.v2.ini", kHead)));
    EXPECT_EQ(CommentText(set.Block), "left\\right.v2");
}

// Unlike in-memory text, a disk file has blanks around keys and values trimmed and surrounding
// quotes removed.
TEST_F(ParameterFileTest, DiskFilesTrimAndUnquote) {
    ParameterSet set;
    ASSERT_TRUE(ReadParameterFile(
        set, Put("a.ini", "[settings]\nID = {6ca2b223-69bd-45dc-b27d-3d22763eec06}\n"
                          "  gsfon = 6000  \nComment = \"quoted text\" \n")));
    EXPECT_EQ(set.Block.GsfOn, 6000);
    EXPECT_EQ(CommentText(set.Block), "quoted text");
}

TEST_F(ParameterFileTest, MissingFileOrFolderLeavesTheRecordUntouched) {
    // A missing file, a folder and a file with a foreign identity all return false and leave the
    // record and CommentMissing untouched.
    for (const std::string& path : {(dir_ / "none.ini").string(), dir_.string(),
                                    Put("foreign.ini", "[Settings]\r\nId=x\r\n")}) {
        SCOPED_TRACE(path);
        ParameterSet set;
        InitParameterBlock(set.Block);
        SetComment(set.Block, "mine");
        set.CommentMissing = 1;
        EXPECT_FALSE(ReadParameterFile(set, path));
        EXPECT_EQ(CommentText(set.Block), "mine");
        EXPECT_EQ(set.CommentMissing, 1);
    }
}

} // namespace
