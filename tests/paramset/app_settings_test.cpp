/*
 * Tests the two-way mapping between the settings editor's fields (TAppSettings) and a binary
 * parameter record. Settings become a record through AppSettingsToBlock on a freshly initialised
 * set. They come back through BlockToAppSettings, which sets items to -1 for values the editor
 * cannot show and writes those values as ExpertLines memo text instead. Comparisons go through
 * DescribeBlock and Fields so a mismatch names the differing fields. Table cases start from one
 * six-cylinder baseline, and a seeded random test passes records written to and read from an
 * in-memory INI file through both directions.
 */
#include "block_text.h"
#include "paramset/app_settings.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "random_block.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace paramset;

namespace {

// Baseline settings that every case starts from; its record is the base that the ListCase and
// MemoCase edits apply to.
TAppSettings Road6Cylinder() {
    TAppSettings s;
    s.VehicleTypeIndex = 2;
    s.CylinderCountIndex = 4;
    s.FiringOrderIndex = 0;
    s.RestartModeIndex = 1;
    s.FlashLampModeIndex = 1;
    s.StartSpeed = 10000;
    s.StopSpeed = 10500;
    s.CycleSize = 720;
    s.MinSpeed = 1800;
    s.Description = "six";
    return s;
}

// Flattens every editor field, memo included, into one string so one EXPECT_EQ reports all
// differences together.
std::string Fields(const TAppSettings& s) {
    std::ostringstream out;
    out << "[" << s.Description << "] vehicle " << s.VehicleTypeIndex << " cyl "
        << s.CylinderCountIndex << " firing " << s.FiringOrderIndex << " lamp "
        << s.FlashLampModeIndex << " " << s.StartSpeed << "-" << s.StopSpeed << " restart "
        << s.RestartModeIndex << " cycle " << s.CycleSize << " min " << s.MinSpeed << " memo ["
        << s.ExpertLines << "]";
    return out.str();
}

// Runs AppSettingsToBlock on a record set up by InitParameterBlock; expected is the return value
// the caller predicts, false for settings that give an unusable record.
ParameterSet ToBlock(const TAppSettings& s, bool expected = true) {
    ParameterSet set;
    InitParameterBlock(set.Block);
    EXPECT_EQ(AppSettingsToBlock(set, s), expected);
    return set;
}

TAppSettings ToSettings(const ParameterBlock& b) {
    TAppSettings s;
    // A stale memo checks that BlockToAppSettings replaces ExpertLines rather than appending to
    // it.
    s.ExpertLines = "stale";
    EXPECT_TRUE(BlockToAppSettings(b, s));
    return s;
}

TEST(EditorMappingTest, EditorValuesToBlockAndBack) {
    const TAppSettings s = Road6Cylinder();
    const ParameterSet set = ToBlock(s);
    const ParameterBlock& b = set.Block;
    // Vehicle index 2 gives break duration 4, while the cases show 0 and 1 mapping to themselves
    // and 5 to 5.
    EXPECT_EQ(b.MaxBreakDuration, 4);
    // Cylinder index 4 gives six ignitions (index 5 gives eight); with the even firing order
    // CylinderCount stays 1, and restart index 1 gives mode 2.
    EXPECT_EQ(b.IgnitionCount, 6);
    EXPECT_EQ(b.CylinderCount, 1);
    EXPECT_EQ(b.RestartMode, 2);
    EXPECT_EQ(b.GsfOn, 10000);
    // GsfOff is 95% of the start speed: 10000 × 0.95 = 9500.
    EXPECT_EQ(b.GsfOff, 9500);
    EXPECT_EQ(b.RlfOn, 10500);
    // RlfOff is 95% of the stop speed: 10500 × 0.95 = 9975.
    EXPECT_EQ(b.RlfOff, 9975);
    // Standard GSF times 100, 250 and 200 and RLF times 100 and 100; the list cases show that they
    // stay the same in every lamp mode tried.
    EXPECT_EQ(b.GsfT1, 100);
    EXPECT_EQ(b.GsfT2, 250);
    EXPECT_EQ(b.GsfT3, 200);
    EXPECT_EQ(b.RlfT1, 100);
    EXPECT_EQ(b.RlfT2, 100);
    EXPECT_EQ(b.IgnitionCycleSize, 720);
    EXPECT_EQ(b.MinEngineSpeed, 1800);
    EXPECT_EQ(CommentText(b), "six");
    EXPECT_EQ(set.CommentMissing, 0);
    // Round trip: the settings read back from the record must print the same as the ones written.
    EXPECT_EQ(Fields(ToSettings(b)), Fields(s));
}

// One editor change, and the record edits it should cause relative to the baseline record.
struct ListCase {
    const char* name;
    std::function<void(TAppSettings&)> change;
    std::function<void(ParameterBlock&)> block; // from the block of Road6Cylinder
};

TEST(EditorMappingTest, ListItemsTravelBothWays) {
    // Each block lambda lists only the fields that differ from the baseline; for example, without
    // a start speed GSF takes the stop speed's pair 10500/9975.
    const ListCase cases[] = {
        {"road vehicle", [](TAppSettings& s) { s.VehicleTypeIndex = 0; },
         [](ParameterBlock& b) { b.MaxBreakDuration = 0; }},
        {"off-road", [](TAppSettings& s) { s.VehicleTypeIndex = 1; },
         [](ParameterBlock& b) { b.MaxBreakDuration = 1; }},
        {"single cylinder, hard",
         [](TAppSettings& s) { s.CylinderCountIndex = 0, s.RestartModeIndex = 0; },
         [](ParameterBlock& b) { b.IgnitionCount = 1, b.RestartMode = 1; }},
        {"uneven twin, medium",
         [](TAppSettings& s) { s.CylinderCountIndex = 1, s.FiringOrderIndex = 1; },
         [](ParameterBlock& b) { b.IgnitionCount = 2, b.CylinderCount = 2, b.RestartMode = 3; }},
        {"even twin, soft",
         [](TAppSettings& s) { s.CylinderCountIndex = 1, s.RestartModeIndex = 2; },
         [](ParameterBlock& b) { b.IgnitionCount = 2, b.RestartMode = 2; }},
        {"uneven three, hard",
         [](TAppSettings& s) {
             // With an uneven order, CylinderCount equals the ignition count, hard restart gives
             // mode 3, as medium does for the uneven twin, and soft gives 4.
             s.CylinderCountIndex = 2, s.FiringOrderIndex = 1, s.RestartModeIndex = 0;
         },
         [](ParameterBlock& b) { b.IgnitionCount = 3, b.CylinderCount = 3, b.RestartMode = 3; }},
        {"uneven four, soft",
         [](TAppSettings& s) {
             s.CylinderCountIndex = 3, s.FiringOrderIndex = 1, s.RestartModeIndex = 2;
         },
         [](ParameterBlock& b) { b.IgnitionCount = 4, b.CylinderCount = 4, b.RestartMode = 4; }},
        {"eight cylinders", [](TAppSettings& s) { s.CylinderCountIndex = 5; },
         [](ParameterBlock& b) { b.IgnitionCount = 8; }},
        {"no flash lamp",
         [](TAppSettings& s) {
             // Without a flash lamp, all four GSF and RLF speeds are zero even though start and
             // stop speeds are still set.
             s.FlashLampModeIndex = 0, s.StartSpeed = 10000, s.StopSpeed = 10500;
         },
         [](ParameterBlock& b) { b.GsfOn = b.GsfOff = b.RlfOn = b.RlfOff = 0; }},
        {"RBD", [](TAppSettings& s) { s.FlashLampModeIndex = 2; },
         [](ParameterBlock& b) {
             // In RBD mode the start and stop speeds become the RBD window, and every GSF and RLF
             // speed is 10550, 50 above the end.
             b.RbdBegin = 10000, b.RbdEnd = 10500;
             b.RlfOn = b.RlfOff = b.GsfOn = b.GsfOff = 10550;
         }},
        {"RBD with the lowest speeds",
         [](TAppSettings& s) { s.FlashLampModeIndex = 2, s.StartSpeed = 1000, s.StopSpeed = 1001; },
         [](ParameterBlock& b) {
             b.RbdBegin = 1000, b.RbdEnd = 1001;
             // Here the shared speed equals the RBD end of 1001 instead of 1051, so the gap above
             // the end is not a fixed 50.
             b.RlfOn = b.RlfOff = b.GsfOn = b.GsfOff = 1001;
         }},
        {"GSF without start speed", [](TAppSettings& s) { s.StartSpeed = 0; },
         [](ParameterBlock& b) { b.GsfOn = 10500, b.GsfOff = 9975; }},
        {"GSF without stop speed", [](TAppSettings& s) { s.StopSpeed = 0; },
         [](ParameterBlock& b) { b.RlfOn = 0, b.RlfOff = 0; }},
        {"no cycle size and speed", [](TAppSettings& s) { s.MinSpeed = 0, s.CycleSize = 360; },
         [](ParameterBlock& b) { b.MinEngineSpeed = 0, b.IgnitionCycleSize = 360; }},
        {"lowest shown minimum speed", [](TAppSettings& s) { s.MinSpeed = 500; },
         [](ParameterBlock& b) { b.MinEngineSpeed = 500; }},
    };
    const ParameterBlock base = ToBlock(Road6Cylinder()).Block;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAppSettings s = Road6Cylinder();
        c.change(s);
        const ParameterSet set = ToBlock(s);
        ParameterBlock expected = base;
        c.block(expected);
        // The text comparison names the fields that differ; memcmp also catches bytes
        // DescribeBlock does not print, such as the description's contents.
        EXPECT_EQ(DescribeBlock(set.Block), DescribeBlock(expected));
        EXPECT_EQ(std::memcmp(&set.Block, &expected, sizeof expected), 0);
        // Each changed setting must also read back to the same editor fields.
        EXPECT_EQ(Fields(ToSettings(set.Block)), Fields(s));
    }
}

// Keys given in the memo take precedence over the same keys from the editor's fields.
TEST(EditorMappingTest, ExpertLinesWinOverTheEditor) {
    TAppSettings s = Road6Cylinder();
    s.ExpertLines = "GsfOn=9000\r\nMinEngineSpeed=2500\r\nGsfT1=7\r\nComment=memo\r\n";
    ParameterSet set = ToBlock(s);
    EXPECT_EQ(set.Block.GsfOn, 9000);
    EXPECT_EQ(set.Block.MinEngineSpeed, 2500);
    EXPECT_EQ(CommentText(set.Block), "memo");
    // GsfT1 replaces the standard T1; T2 and T3 stay standard.
    EXPECT_EQ(set.Block.GsfT1, 7);
    EXPECT_EQ(set.Block.GsfT2, 250);

    // Lines the reader cannot match have no effect; a line without its end
    // still stands alone.
    s.ExpertLines = "GsfOn = 9000\r\nUnknown=1\r\nMinEngineSpeed=2500";
    set = ToBlock(s);
    // The spaced "GsfOn = 9000" is not matched, so GsfOn keeps the editor's 10000.
    EXPECT_EQ(set.Block.GsfOn, 10000);
    EXPECT_EQ(set.Block.MinEngineSpeed, 2500);

    // Another section takes the editor's lines where the reader does not look.
    s.ExpertLines = "[Other]\r\n";
    set = ToBlock(s);
    // With every editor line under [Other], only reader defaults remain: GsfOn 0 and break
    // duration 0.
    EXPECT_EQ(set.Block.GsfOn, 0);
    EXPECT_EQ(set.Block.MaxBreakDuration, 0);
    // CommentMissing 1 shows that the comment line landed in the other section as well.
    EXPECT_EQ(set.CommentMissing, 1);
}

TEST(EditorMappingTest, DescriptionStaysOneValue) {
    TAppSettings s = Road6Cylinder();
    // The explicit length of 18 keeps the embedded NUL; CR, LF and NUL each become a space in the
    // comment, so the text cannot start a GsfOn line of its own.
    s.Description = std::string("a\r\nGsfOn=9000\0tail", 18);
    const ParameterSet set = ToBlock(s);
    EXPECT_EQ(set.Block.GsfOn, 10000);
    EXPECT_EQ(set.Block.MinEngineSpeed, 1800);
    EXPECT_EQ(CommentText(set.Block), "a  GsfOn=9000 tail");
}

TEST(EditorMappingTest, OutOfRangeItemsAddNoLine) {
    TAppSettings s = Road6Cylinder();
    s.CylinderCountIndex = 6;
    s.RestartModeIndex = 3;
    const ParameterSet set = ToBlock(s);
    EXPECT_EQ(set.Block.IgnitionCount, 1); // the reader's default
    EXPECT_EQ(set.Block.RestartMode, 3);   // the reader's default
    s = Road6Cylinder();
    s.VehicleTypeIndex = 5;
    // Vehicle index 5 is still a list item and gives break duration 5; index 6 is past the list
    // and makes AppSettingsToBlock return false.
    EXPECT_EQ(ToBlock(s).Block.MaxBreakDuration, 5);
    s.VehicleTypeIndex = 6;
    ToBlock(s, false);
}

// A record edit, the memo BlockToAppSettings should write for it, and the editor fields it should
// clear to -1.
struct MemoCase {
    const char* name;
    std::function<void(ParameterBlock&)> change;
    std::string memo;
    std::function<void(TAppSettings&)> expect; // from Road6Cylinder
    bool readerGivesIt = true;                 // the reader can produce this record
};

TEST(EditorMappingTest, ValuesTheEditorCannotShowBecomeMemoLines) {
    // GsfOff is shown as a percentage of GsfOn: 9600 of 10000 is 96%, 9512 is 95.120%, and 9500 is
    // the standard 95% that needs no line; 9496 also shows as 95.0%, but reading it back gives
    // 9500, so that case skips the way back.
    const MemoCase cases[] = {
        {"break duration 3", [](ParameterBlock& b) { b.MaxBreakDuration = 3; },
         "MaxBreakDuration=3\r\n", [](TAppSettings& s) { s.VehicleTypeIndex = -1; }},
        {"uneven count that differs",
         [](ParameterBlock& b) { b.CylinderCount = 2, b.IgnitionCount = 4; },
         "IgnitionCount=4\r\nCylinderCount=2\r\nRestartMode=2\r\n",
         [](TAppSettings& s) {
             // Ignition count 4 with CylinderCount 2 fits no item, so all three linked items go to
             // -1 and their three keys move to the memo.
             s.CylinderCountIndex = s.FiringOrderIndex = s.RestartModeIndex = -1;
         },
         false},
        {"five cylinders", [](ParameterBlock& b) { b.IgnitionCount = 5; },
         "IgnitionCount=5\r\nCylinderCount=1\r\nRestartMode=2\r\n",
         [](TAppSettings& s) {
             s.CylinderCountIndex = s.FiringOrderIndex = s.RestartModeIndex = -1;
         }},
        {"restart mode without item",
         [](ParameterBlock& b) { b.IgnitionCount = 4, b.RestartMode = 1; }, "RestartMode=1\r\n",
         [](TAppSettings& s) { s.CylinderCountIndex = 3, s.RestartModeIndex = -1; }},
        {"restart mode beyond 4", [](ParameterBlock& b) { b.RestartMode = 9; }, "RestartMode=9\r\n",
         [](TAppSettings& s) { s.RestartModeIndex = -1; }},
        {"minimum speed 300", [](ParameterBlock& b) { b.MinEngineSpeed = 300; },
         "MinEngineSpeed=300\r\n", [](TAppSettings& s) { s.MinSpeed = -1; }},
        {"minimum speed 20001", [](ParameterBlock& b) { b.MinEngineSpeed = 20001; },
         "MinEngineSpeed=20001\r\n", [](TAppSettings& s) { s.MinSpeed = -1; }},
        {"hardware and GsfT0", [](ParameterBlock& b) { b.HardwareConfiguration = 0, b.GsfT0 = 3; },
         "HardwareConfiguration=0\r\nGsfT0=3\r\n", [](TAppSettings&) {}},
        {"GsfOff 96%", [](ParameterBlock& b) { b.GsfOff = 9600; }, "GsfOff=96%\r\n",
         [](TAppSettings&) {}},
        {"GsfOff 95.120%", [](ParameterBlock& b) { b.GsfOff = 9512; }, "GsfOff=95.120%\r\n",
         [](TAppSettings&) {}},
        {"GsfOff 95.0%", [](ParameterBlock& b) { b.GsfOff = 9500; }, "", [](TAppSettings&) {}},
        {"GsfOff 94.96% counts as 95.0%", [](ParameterBlock& b) { b.GsfOff = 9496; }, "",
         [](TAppSettings&) {}, false},
        {"single GSF time", [](ParameterBlock& b) { b.GsfT1 = 0, b.GsfT2 = 0, b.GsfT3 = 80; },
         "GsfMode=1\r\nGsfT1=80\r\n", [](TAppSettings&) {}},
        {"no GSF times", [](ParameterBlock& b) { b.GsfT1 = b.GsfT2 = b.GsfT3 = kTimeUnused; },
         "GsfMode=0\r\n", [](TAppSettings&) {}},
        {"three GSF times", [](ParameterBlock& b) { b.GsfT1 = 1, b.GsfT2 = 2, b.GsfT3 = 3; },
         "GsfT1=1\r\nGsfT2=2\r\nGsfT3=3\r\n", [](TAppSettings&) {}},
        {"RLF ratio and times",
         [](ParameterBlock& b) { b.RlfOff = 5250, b.RlfT1 = 1, b.RlfT2 = 2; },
         "RlfOff=50%\r\nRlfT1=1\r\nRlfT2=2\r\n", [](TAppSettings&) {}},
        {"no RLF times", [](ParameterBlock& b) { b.RlfT1 = b.RlfT2 = kTimeUnused; },
         "RlfMode=0\r\n", [](TAppSettings&) {}},
        {"speeds out of range",
         [](ParameterBlock& b) { b.GsfOn = 900, b.GsfOff = 0, b.RlfOn = 20001, b.RlfOff = 0; },
         "GsfOn=900\r\nRlfOn=20001\r\nGsfOff=0%\r\nRlfOff=0%\r\n",
         [](TAppSettings& s) { s.FlashLampModeIndex = -1, s.StartSpeed = s.StopSpeed = 0; }},
        {"RBD that the rule does not give",
         [](ParameterBlock& b) {
             // An RBD window with all speeds zero is not what RBD mode writes, so the lamp item
             // goes to -1 and the window goes to the memo.
             b.GsfOn = b.GsfOff = b.RlfOn = b.RlfOff = 0;
             b.RbdBegin = 3000, b.RbdEnd = 4000;
         },
         "RbdBegin=3000\r\nRbdEnd=4000\r\n",
         [](TAppSettings& s) { s.FlashLampModeIndex = -1, s.StartSpeed = s.StopSpeed = 0; }},
        {"Pop and Tc",
         [](ParameterBlock& b) {
             // PopSet1 of 7 shows as 1.4%, a step of 0.2%; the zero first Pop pair is written as
             // well, and TcFlashCycle is split into TcFlash and TcCycle lines.
             b.PopRpm1 = 7000, b.PopSet1 = 7, b.TcRpmOn = 5, b.TcCount = 1, b.TcFlashCycle = 0xE051;
         },
         "PopRpm0=0\r\nPopSet0=0%\r\nPopRpm1=7000\r\nPopSet1=1.4%\r\nTcRpmOn=5\r\nTcCount=1\r\n"
         "TcFlash=81\r\nTcCycle=7\r\n",
         [](TAppSettings&) {}},
        {"no cycle size: no Tc or Pop lines",
         [](ParameterBlock& b) { b.IgnitionCycleSize = 0, b.PopSet0 = 125, b.TcCount = 1; },
         "IgnitionCycleSize=0\r\n", [](TAppSettings& s) { s.CycleSize = -1; }},
    };
    const ParameterBlock base = ToBlock(Road6Cylinder()).Block;
    for (const MemoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterBlock b = base;
        c.change(b);
        TAppSettings expected = Road6Cylinder();
        // The memo is set before c.expect, so each case only clears the items it names.
        expected.ExpertLines = c.memo;
        c.expect(expected);
        const TAppSettings s = ToSettings(b);
        EXPECT_EQ(Fields(s), Fields(expected));
        // The memo carries the value back.
        if (c.readerGivesIt && b.IgnitionCycleSize != 0) {
            // AppSettingsToBlock must report the same usability as IsUsable gives for the original
            // record; a zero cycle size is skipped because its memo drops the Tc and Pop lines.
            const ParameterSet back = ToBlock(s, IsUsable(b));
            EXPECT_EQ(DescribeBlock(back.Block), DescribeBlock(b));
        }
    }
}

// An RBD whose begin equals its end derives an RLF speed equal to its begin,
// which is no valid RBD: the editor shows it as a GSF without start speed.
TEST(EditorMappingTest, RbdWithEqualSpeedsComesBackAsGsf) {
    TAppSettings s = Road6Cylinder();
    s.FlashLampModeIndex = 2;
    s.StartSpeed = s.StopSpeed = 3000;
    const ParameterSet set = ToBlock(s);
    EXPECT_EQ(set.Block.RbdBegin, 3000);
    EXPECT_EQ(set.Block.RbdEnd, 3000);
    EXPECT_EQ(set.Block.RlfOn, 3000);
    // Begin equal to end fails RbdValid.
    EXPECT_FALSE(RbdValid(set.Block));
    const TAppSettings back = ToSettings(set.Block);
    EXPECT_EQ(back.FlashLampModeIndex, 1);
    EXPECT_EQ(back.StartSpeed, 0);
    EXPECT_EQ(back.StopSpeed, 3000);
    // RlfOff at 100% of RlfOn is not the standard 95%, so it moves to the memo.
    EXPECT_EQ(back.ExpertLines, "RlfOff=100%\r\n");
    ParameterSet again = ToBlock(back);
    // The GSF settings do not write the 3000/3000 window, so it is set by hand; every other field
    // must match.
    again.Block.RbdBegin = again.Block.RbdEnd = 3000;
    EXPECT_EQ(DescribeBlock(again.Block), DescribeBlock(set.Block));
}

// Every record that a parameter-set file can hold maps to the editor and
// back unchanged, whatever part of it travels in the memo.
TEST(EditorMappingTest, RecordsTravelThroughTheEditorUnchanged) {
    // Seed 5 makes the 500 records the same on every run.
    std::mt19937 rng(5);
    for (int i = 0; i < 500; ++i) {
        // A record as the reader gives it.
        platform::TMemIniFile ini;
        ASSERT_TRUE(WriteParameterSet(RandomExpressible(rng), ini));
        ParameterSet set;
        // The reader's usability verdict is what the editor path must reproduce.
        const bool usable = ReadParameterSet(set, ini);
        TAppSettings s;
        ASSERT_TRUE(BlockToAppSettings(set.Block, s));
        ParameterSet back;
        ASSERT_EQ(AppSettingsToBlock(back, s), usable);
        ASSERT_EQ(DescribeBlock(back.Block), DescribeBlock(set.Block)) << "record " << i << "\n"
                                                                       << Fields(s);
    }
}

} // namespace
