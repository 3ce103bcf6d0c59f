/*
 * Tests BuildParameterBlock, which reads a loaded IniFile into a packed ParameterBlock plus extras
 * (firmware name and gear lever) and returns the first BlockError that a rule raises. Build writes
 * a text to a temporary file, starts from PreparedBlock and runs the builder. U16 and U8 read the
 * block's raw bytes at fixed offsets, so each check covers the layout as well as the value. The
 * field cases follow how values are derived: older key names, percentages of a related speed,
 * truncation to the field's width, rounding half away from zero, and dependent fields reset or
 * exchanged. Further tests pin the rule order, the messages, the rounding helpers and the
 * data-file title choice.
 */
#include "converter/parameter_block_builder.h"
#include "tests/converter/ini_text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using converter::BlockError;
using converter::ParameterBlock;

// Every set needs this section and identity line; without it the builder returns InvalidInputFile.
const std::string kHead = "[Settings]\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\n";

// Holds what one build leaves behind: the error, the block as the builder left it, and the extras.
struct Built {
    BlockError error;
    ParameterBlock block;
    converter::ParameterSetExtras extras;
};

Built Build(const std::string& text) {
    // The temporary file is removed when Build returns, after the builder has filled block and
    // extras.
    converter_test::IniText file(text);
    // The block starts from PreparedBlock, so each test sees what the builder changes on top of
    // those prepared values.
    Built b{BlockError::None, converter::PreparedBlock(), {}};
    b.error = converter::BuildParameterBlock(file.ini, b.block, b.extras);
    return b;
}

// Assembles the two bytes low byte first, so the check expects little-endian order in the block's
// memory.
std::uint16_t U16(const ParameterBlock& b, int offset) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&b);
    return static_cast<std::uint16_t>(p[offset] | (p[offset + 1] << 8));
}
std::uint8_t U8(const ParameterBlock& b, int offset) {
    return reinterpret_cast<const std::uint8_t*>(&b)[offset];
}

TEST(ParameterBlockBuilder, TheFieldsLieAtTheirOffsets) {
    ParameterBlock b = converter::PreparedBlock();
    // Setting fields and reading raw bytes ties each member to its offset: 0x1234 must appear at
    // byte 10, the one-byte TcCount at 20 and PopSet1 at 53.
    b.MinEngineSpeed = 0x1234;
    b.TcCount = 0x56;
    // PopSet1 is signed; -1 is stored as the byte 0xFF.
    b.PopSet1 = -1;
    // Offsets 0, 2 and 4 hold the values PreparedBlock puts there.
    EXPECT_EQ(U16(b, 0), 0xBA9F);
    EXPECT_EQ(U16(b, 2), 1);
    EXPECT_EQ(U16(b, 4), 250);
    EXPECT_EQ(U16(b, 10), 0x1234);
    EXPECT_EQ(U8(b, 20), 0x56);
    EXPECT_EQ(U8(b, 53), 0xFF);
    EXPECT_EQ(offsetof(ParameterBlock, SettingsDescription), 54u);
    EXPECT_EQ(offsetof(ParameterBlock, Comment), 182u);
}

TEST(ParameterBlockBuilder, AFileWithOnlyTheIdentityGetsTheConvertersDefaults) {
    const Built b = Build(kHead);
    ASSERT_EQ(b.error, BlockError::None);
    // These 54 bytes are the whole numeric part before SettingsDescription. Unlisted bytes stay
    // zero, offset 6 (HardwareConfiguration) is 7 and offset 7 (RestartMode) is 3 by default.
    std::uint8_t expected[54] = {0x9F, 0xBA, 1, 0, 250, 0, 7, 3, 0, 1};
    expected[21] = 1;                    // IgnitionCount
    std::memset(expected + 34, 0xFF, 6); // GsfT1..GsfT3
    std::memset(expected + 44, 0xFF, 4); // RlfT1, RlfT2
    EXPECT_EQ(std::memcmp(&b.block, expected, sizeof expected), 0);
    // No Firmware key leaves the name empty, and no [GearLever] section leaves the lever absent.
    EXPECT_TRUE(b.extras.firmware.empty());
    EXPECT_FALSE(b.extras.gearLever.Present());
}

// offset and width say where in the block the result is read.
struct FieldCase {
    const char* name;
    const char* lines;
    int offset;
    int width; // 1 or 2
    int expected;
};

// GsfOff defaults to 95 percent of GsfOn, so 6000 gives 5700, and RpmFlashOff=50% of 6000 gives
// 3000. A percentage out of range, zero percent or an empty value yields 0. With RlfOn=7000 and no
// GsfOn, GsfOn takes 7000 and both GsfOff and RlfOff take 6650, 95 percent of it.
TEST(ParameterBlockBuilder, FieldsFromTexts) {
    // Values are cut to the field's width. MinEngineSpeed 70000 keeps 70000 − 65536 = 4464, -1
    // becomes 0xFFFF, and -2.5 rounds to -3, stored as 0xFFFD. 4294967297 keeps its low 32 bits,
    // 1, and a value beyond 64 bits gives 0. RestartMode 260 in its one byte becomes 260 − 256 =
    // 4.
    const FieldCase cases[] = {
        {"GsfOff 95 percent by default", "GsfOn=6000\n", 30, 2, 5700},
        {"GsfOff percentage out of range", "GsfOn=6000\nGsfOff=150%\n", 30, 2, 0},
        {"GsfOff zero percent", "GsfOn=6000\nGsfOff=0%\n", 30, 2, 0},
        {"GsfOff as a speed", "GsfOn=6000\nGsfOff=5800\n", 30, 2, 5800},
        {"GsfOff empty", "GsfOn=6000\nGsfOff=\n", 30, 2, 0},
        {"GsfOff from the older key", "GsfOn=6000\nRpmFlashOff=50%\n", 30, 2, 3000},
        {"older RpmFlashOn", "RpmFlashOn=6500\n", 28, 2, 6500},
        {"GsfOn beats RpmFlashOn", "RpmFlashOn=6500\nGsfOn=6000\n", 28, 2, 6000},
        {"RlfOn without GsfOn: GsfOn", "RlfOn=7000\n", 28, 2, 7000},
        {"RlfOn without GsfOn: GsfOff", "RlfOn=7000\n", 30, 2, 6650},
        {"RlfOn without GsfOn: RlfOff", "RlfOn=7000\n", 42, 2, 6650},
        {"older RlRpmFlashOn", "RlRpmFlashOn=7000\nGsfOn=5000\n", 40, 2, 7000},
        {"low 16 bits: 70000", "MinEngineSpeed=70000\n", 10, 2, 4464},
        {"low 16 bits: -1", "MinEngineSpeed=-1\n", 10, 2, 0xFFFF},
        {"rounded half away", "MinEngineSpeed=2.5\n", 10, 2, 3},
        {"rounded below half", "MinEngineSpeed=2.4999\n", 10, 2, 2},
        {"negative half away", "MinEngineSpeed=-2.5\n", 10, 2, 0xFFFD},
        {"beyond 64 bits gives 0", "MinEngineSpeed=1e30\n", 10, 2, 0},
        {"low 32 bits kept", "MinEngineSpeed=4294967297\n", 10, 2, 1},
        {"trailing text ignored", "MinEngineSpeed=1800rpm\n", 10, 2, 1800},
        {"RestartMode 260 stored as 4", "RestartMode=260\n", 7, 1, 4},
        {"RbdEnd raised to RbdBegin", "RbdBegin=3000\nRbdEnd=100\n", 26, 2, 3000},
        {"IgnitionCount as read", "IgnitionCount=0\n", 21, 1, 0},
        {"HardwareConfiguration switches", "DisablePositionSensor=1\nDisableGsfOnSensors=1\n", 6, 1,
         0x1E},
        {"HardwareConfiguration all switches",
         "DisableForceSensor=1\nDisableDeactivation=0.6\nDisableGsfPort=1\n", 6, 1, 0x21},
        {"HardwareConfiguration replaces the switches",
         "DisablePositionSensor=1\nHardwareConfiguration=199\n", 6, 1, 199},
        {"GsfT1 alone: one-time form T1", "GsfT1=50\n", 34, 2, 0},
        {"GsfT1 alone: one-time form T3", "GsfT1=50\n", 38, 2, 50},
        {"GsfT1 and GsfT2: T2", "GsfT1=50\nGsfT2=60\n", 36, 2, 60},
        {"GsfT1 and GsfT2: T3 unused", "GsfT1=50\nGsfT2=60\n", 38, 2, 0xFFFF},
        {"older T1..T3", "T1=10\nT2=20\nT3=30\n", 38, 2, 30},
        {"GsfMode 0 drops the times", "GsfMode=0\nGsfT1=1\nGsfT2=2\nGsfT3=3\n", 34, 2, 0xFFFF},
        {"GsfMode 1 one time", "GsfMode=1\nGsfT1=1\nGsfT2=2\nGsfT3=3\n", 38, 2, 1},
        {"GsfT0 from the older key", "T0=12\n", 32, 2, 12},
        {"RlfMode 0 drops the times", "RlfMode=0\nRlfT1=5\nRlfT2=6\n", 44, 2, 0xFFFF},
        {"RLF times from T4 and T5", "T4=5\nT5=6\n", 46, 2, 6},
        {"no cycle size: TcCount 0", "TcCount=5\nPopRpm0=3000\n", 20, 1, 0},
        {"no cycle size: PopRpm0 0", "TcCount=5\nPopRpm0=3000\n", 48, 2, 0},
        {"no cycle size: TcFlashCycle 0", "TcCount=5\n", 18, 2, 0},
        {"TcCount default", "IgnitionCycleSize=720\n", 20, 1, 3},
        {"TcFlashCycle default", "IgnitionCycleSize=720\n", 18, 2, 0x4050},
        {"TcCycle above 7", "IgnitionCycleSize=720\nTcCycle=9\nTcFlash=80\n", 18, 2, 0xE050},
        {"TcFlash low 13 bits", "IgnitionCycleSize=720\nTcCycle=0\nTcFlash=8193\n", 18, 2, 1},
        {"PopSet0 from a speed",
         "IgnitionCycleSize=720\nPopRpm0=5000\nPopRpm1=6000\nPopSet0=4000\n", 52, 1, 125},
        {"PopSet0 10 percent", "IgnitionCycleSize=720\nPopRpm0=5000\nPopRpm1=6000\nPopSet0=10%\n",
         52, 1, 50},
        {"PopSet0 30 percent too large",
         "IgnitionCycleSize=720\nPopRpm0=5000\nPopRpm1=6000\nPopSet0=30%\n", 52, 1, 0},
        {"PopSet0 negative percent",
         "IgnitionCycleSize=720\nPopRpm0=5000\nPopRpm1=6000\nPopSet0=-10%\n", 52, 1, 0xCE},
        {"PopSet0 below 1", "IgnitionCycleSize=720\nPopRpm0=5000\nPopRpm1=6000\nPopSet0=0.5\n", 52,
         1, 0},
        // PopRpm1 missing (0) is below PopRpm0: the pair is exchanged.
        {"Pop with PopRpm1 missing: PopRpm1", "IgnitionCycleSize=720\nPopRpm0=5000\nPopSet0=4000\n",
         50, 2, 5000},
        {"Pop with PopRpm1 missing: PopSet1", "IgnitionCycleSize=720\nPopRpm0=5000\nPopSet0=4000\n",
         53, 1, 125},
        {"Pop with PopRpm1 missing: PopSet0", "IgnitionCycleSize=720\nPopRpm0=5000\nPopSet0=4000\n",
         52, 1, 0},
        {"Pop exchanged: PopRpm0",
         "IgnitionCycleSize=720\nPopRpm0=6000\nPopRpm1=5000\nPopSet0=10%\nPopSet1=20%\n", 48, 2,
         5000},
        {"Pop exchanged: PopRpm1",
         "IgnitionCycleSize=720\nPopRpm0=6000\nPopRpm1=5000\nPopSet0=10%\nPopSet1=20%\n", 50, 2,
         6000},
        {"Pop exchanged: PopSet0",
         "IgnitionCycleSize=720\nPopRpm0=6000\nPopRpm1=5000\nPopSet0=10%\nPopSet1=20%\n", 52, 1,
         100},
        {"Pop exchanged: PopSet1",
         "IgnitionCycleSize=720\nPopRpm0=6000\nPopRpm1=5000\nPopSet0=10%\nPopSet1=20%\n", 53, 1,
         50},
    };
    // TcFlashCycle holds TcCycle in its top 3 bits and TcFlash in its low 13. The default 0x4050
    // is 2 and 80, TcCycle 9 shows as 7 (0xE050), and TcFlash 8193 keeps 8193 − 8192 = 1. Without
    // IgnitionCycleSize, TcCount, TcFlashCycle and PopRpm0 are 0.
    for (const FieldCase& c : cases) {
        // The GSF times default to 0xFFFF. GsfT1 alone moves to T3 with T1 set to 0, while GsfT1
        // and GsfT2 leave T3 unused. GsfMode 0 drops all times and GsfMode 1 keeps GsfT1 in T3.
        // The older T0 to T3 keys feed GsfT0 to GsfT3, and T4 and T5 feed the RLF times.
        const Built b = Build(kHead + c.lines);
        // Each case is built on kHead and must pass every rule before its field is read.
        ASSERT_EQ(b.error, BlockError::None) << c.name;
        // With PopRpm0 5000 and PopRpm1 6000, PopSet0=4000 gives 125, 10% gives 50, and -10% gives
        // the byte 0xCE, which is -50; 30% and 0.5 give 0. When PopRpm1 is below PopRpm0,
        // including a missing PopRpm1 read as 0, the speeds and their sets are exchanged, so
        // PopRpm0=5000 alone ends as PopRpm1 5000 with PopSet1 125.
        const int got = c.width == 1 ? U8(b.block, c.offset) : U16(b.block, c.offset);
        // RbdEnd below RbdBegin is raised to it (100 becomes 3000), and a HardwareConfiguration
        // given directly replaces what the Disable switches build.
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ParameterBlockBuilder, RulesAndTheirMessages) {
    // A lever with Min 0, Max 255 and all six shift positions, so the cases below vary only Idle
    // and Max.
    const std::string lever =
        "[GearLever]\nMin=0\nMax=255\nUpshiftRollMovement=10\nUpshiftClawMeetsClaw=20\n"
        "UpshiftEndStop=30\nDownshiftRollMovement=200\nDownshiftClawMeetsClaw=210\n"
        "DownshiftEndStop=220\n";
    // The old identity must match exactly ("1X" fails). The new identity is compared without case
    // but only counts in [Settings]. RestartMode 5, 9 and -1 fail, while 260 elsewhere passes.
    // MaxBreakDuration 6 fails and 5 passes, CylinderCount 0 and 5 fail and 4 passes.
    struct Case {
        const char* name;
        std::string text;
        BlockError expected;
    } cases[] = {
        {"no identity", "[Settings]\nGsfOn=1\n", BlockError::InvalidInputFile},
        {"old identity", "[Id]\nId=1.20041001.1\n", BlockError::None},
        {"old identity in another case", "[Id]\nId=1.20041001.1X\n", BlockError::InvalidInputFile},
        {"new identity in lower case", "[Settings]\nId={6ca2b223-69bd-45dc-b27d-3d22763eec06}\n",
         BlockError::None},
        {"new identity in section Id", "[Id]\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\n",
         BlockError::InvalidInputFile},
        {"RestartMode 5", kHead + "RestartMode=5\n", BlockError::InvalidRestartMode},
        {"RestartMode -1", kHead + "RestartMode=-1\n", BlockError::InvalidRestartMode},
        {"MaxBreakDuration 6", kHead + "MaxBreakDuration=6\n", BlockError::InvalidMaxBreakDuration},
        {"MaxBreakDuration 5", kHead + "MaxBreakDuration=5\n", BlockError::None},
        {"CylinderCount 0", kHead + "CylinderCount=0\n", BlockError::InvalidCylinderCount},
        {"CylinderCount 5", kHead + "CylinderCount=5\n", BlockError::InvalidCylinderCount},
        {"CylinderCount 4", kHead + "CylinderCount=4\n", BlockError::None},
        {"first rule wins", kHead + "RestartMode=9\nCylinderCount=0\n",
         BlockError::InvalidRestartMode},
        {"gear lever before restart mode", kHead + "RestartMode=9\n[GearLever]\nMax=7\n",
         BlockError::InvalidGearLever},
        {"gear lever with Idle 1..254", kHead + lever + "Idle=128\n", BlockError::None},
        {"gear lever with Idle 0", kHead + lever + "Idle=0\n", BlockError::InvalidGearLever},
        {"gear lever with Idle 255", kHead + lever + "Idle=255\n", BlockError::InvalidGearLever},
        {"gear lever with Idle -1", kHead + lever + "Idle=-1\n", BlockError::InvalidGearLever},
        {"gear lever with Max 254", kHead + lever + "Idle=128\nMax=254\n", BlockError::None},
        {"Min equal Max: no test", kHead + "[GearLever]\nMin=100\nMax=100\nIdle=999\n",
         BlockError::None},
        {"firmware name too long", kHead + "Firmware=" + std::string(260, 'f') + "\n",
         BlockError::FirmwareNameTooLong},
        {"firmware name at the limit", kHead + "Firmware=" + std::string(259, 'f') + "\n",
         BlockError::None},
    };
    // The first failing rule decides, and the gear lever is checked before the restart mode. Idle
    // must lie strictly inside Min and Max, so 0 and 255 fail for 0 to 255, while Min equal to Max
    // skips the check. A 259-character firmware name passes and 260 fails.
    for (const Case& c : cases) {
        EXPECT_EQ(Build(c.text).error, c.expected) << c.name;
    }
    // "Max 254" above is accepted because the first Max line wins; a lever
    // whose only Max is 254 is refused.
    EXPECT_EQ(Build(kHead + "[GearLever]\nMin=0\nMax=254\nIdle=128\n").error,
              BlockError::InvalidGearLever);
}

TEST(ParameterBlockBuilder, MessagesAreTheProgramsOwn) {
    // The same strings appear as the converter's printed output in the sennox tests.
    EXPECT_STREQ(converter::BlockErrorMessage(BlockError::InvalidInputFile), "Invalid input file!");
    EXPECT_STREQ(converter::BlockErrorMessage(BlockError::InvalidGearLever),
                 "Invalid gear lever positions!");
    EXPECT_STREQ(converter::BlockErrorMessage(BlockError::InvalidRestartMode),
                 "Invalid restart mode!");
    EXPECT_STREQ(converter::BlockErrorMessage(BlockError::InvalidMaxBreakDuration),
                 "Invalid max break duration!");
    EXPECT_STREQ(converter::BlockErrorMessage(BlockError::InvalidCylinderCount),
                 "Invalid cylinder count!");
}

TEST(ParameterBlockBuilder, FirmwareAndGearLeverAreReturned) {
    // The firmware name comes back exactly as written, and the lever's fields as read.
    const Built b =
        Build(kHead + "Firmware=fw/main.bin\n[GearLever]\nMin=0\nMax=255\nIdle=9\n"
                      "UpshiftRollMovement=1\nUpshiftClawMeetsClaw=2\nUpshiftEndStop=3\n"
                      "DownshiftRollMovement=4\nDownshiftClawMeetsClaw=5\n"
                      "DownshiftEndStop=6\n");
    ASSERT_EQ(b.error, BlockError::None);
    EXPECT_EQ(b.extras.firmware, "fw/main.bin");
    EXPECT_EQ(b.extras.gearLever.Idle, 9);
    EXPECT_EQ(b.extras.gearLever.DownshiftEndStop, 6);
    EXPECT_TRUE(b.extras.gearLever.Present());
}

TEST(ParameterBlockBuilder, RoundingAndIntegerValues) {
    // RoundHalfAway moves exact halves away from zero: 2.5 to 3 and -2.5 to -3.
    EXPECT_EQ(converter::RoundHalfAway(2.5), 3);
    EXPECT_EQ(converter::RoundHalfAway(-2.5), -3);
    EXPECT_EQ(converter::RoundHalfAway(2.4999), 2);
    EXPECT_EQ(converter::IntegerValue(-1), -1);
    // IntegerValue gives 0 outside the 64-bit range (about ±9.22e18, so ±9.3e18 is out). Otherwise
    // it keeps the low 32 bits as a signed value, so 4294967295 is 0xFFFFFFFF and reads as -1.
    EXPECT_EQ(converter::IntegerValue(9.3e18), 0);
    EXPECT_EQ(converter::IntegerValue(-9.3e18), 0);
    EXPECT_EQ(converter::IntegerValue(4294967295.0), -1);
}

TEST(ParameterBlockBuilder, DataFileTitle) {
    // A Title of up to 78 characters is used. A longer one, or none, gives the base name, cut to
    // 79 characters (90 'b' give 79).
    struct Case {
        std::string title;
        std::string base;
        std::string expected;
    } cases[] = {
        {"Road bike", "set", "Road bike"},
        {"", "set", "set"},
        {std::string(78, 't'), "set", std::string(78, 't')},
        {std::string(79, 't'), "set", "set"},
        {"", std::string(90, 'b'), std::string(79, 'b')},
    };
    for (const Case& c : cases) {
        // Without a title the file holds only the identity, so DataFileTitle must fall back to the
        // base passed in.
        converter_test::IniText file(kHead + (c.title.empty() ? "" : "Title=" + c.title + "\n"));
        EXPECT_EQ(converter::DataFileTitle(file.ini, c.base), c.expected) << c.title;
    }
}

} // namespace
