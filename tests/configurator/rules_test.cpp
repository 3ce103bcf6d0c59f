// The editor's rules that need no window: the corrections of the numeric
// fields, which detail level can show which values, and the automatic
// description.
#include "configurator/description_text.h"
#include "configurator/field_validation.h"
#include "configurator/level_rules.h"

#include <gtest/gtest.h>
#include <string>

namespace zor {
namespace {

// Lamp item indices for flashLampModeIndex and the lamp argument; the cases below show 1 brings
// the GSF rules and fragments, 2 the RBD ones, and 0 the same rules as RBD.
constexpr int kNone = 0;
constexpr int kGsf = 1;
constexpr int kRbd = 2;

// One field leave: the lamp item, which field was left, the pair as typed and the pair the
// correction must return.
struct SpeedCase {
    int lamp;
    bool leavingStart; // else the second field is left
    TSpeedPair typed;
    TSpeedPair corrected;
};

// For GSF, leaving the start field with 20000/15000 needs start below stop inside 1000..20000, so
// the pair becomes 19999/20000; leaving the stop field with 8000/6000 keeps the stop and lowers
// the start to 5999. Out-of-range values are clamped: -5 becomes 1000, 25000 becomes 20000. For
// RBD the stop is raised to meet the start whichever field is left (12000/11000 becomes
// 12000/12000), and a stop of 30000 is left as it is while only the start is corrected.
TEST(SpeedFieldsTest, LeavingAFieldKeepsTheSpeedsInTheirRangesAndOrder) {
    const SpeedCase cases[] = {
        // GSF: 0 is "unused", others within 1000..20000, start < stop.
        {kGsf, true, {0, 0}, {0, 0}},
        {kGsf, false, {0, 0}, {0, 1000}},
        {kGsf, true, {999, 0}, {1000, 0}},
        {kGsf, true, {1000, 0}, {1000, 0}},
        {kGsf, true, {20000, 0}, {20000, 0}},
        {kGsf, true, {20001, 0}, {20000, 0}},
        {kGsf, true, {-5, 0}, {1000, 0}},
        {kGsf, true, {20000, 15000}, {19999, 20000}},
        {kGsf, true, {2147483647, 15000}, {19999, 20000}},
        {kGsf, true, {9000, 9000}, {9000, 9001}},
        {kGsf, true, {8000, 9000}, {8000, 9000}},
        {kGsf, false, {5000, 800}, {1000, 1001}},
        {kGsf, false, {8000, 6000}, {5999, 6000}},
        {kGsf, false, {8000, 8000}, {7999, 8000}},
        {kGsf, false, {0, 25000}, {0, 20000}},
        {kGsf, false, {0, 10500}, {0, 10500}},
        // RBD (and every other lamp item): both within 1000..20000, start <= stop.
        {kRbd, true, {0, 10500}, {1000, 10500}},
        {kRbd, true, {12000, 11000}, {12000, 12000}},
        {kRbd, false, {12000, 11000}, {12000, 12000}},
        {kRbd, false, {1000, 0}, {1000, 1000}},
        {kRbd, false, {1000, 99999}, {1000, 20000}},
        {kRbd, true, {25000, 30000}, {20000, 30000}},
        {kNone, true, {0, 0}, {1000, 1000}},
    };
    // Each case runs the correction of the field it leaves; the message names lamp, field and both
    // pairs, since many cases share a lamp.
    for (const SpeedCase& c : cases) {
        const TSpeedPair got =
            c.leavingStart ? CorrectStartSpeed(c.lamp, c.typed) : CorrectStopSpeed(c.lamp, c.typed);
        EXPECT_EQ(got, c.corrected)
            << "lamp " << c.lamp << (c.leavingStart ? " start" : " stop") << " typed "
            << c.typed.start << "/" << c.typed.stop << " got " << got.start << "/" << got.stop;
    }
}

// Cycle size: 0 and any negative become 720, anything above 65535 becomes 65535, 1 stays. Minimum
// speed: 0 stays, 1 to 499 and negatives become 500, anything above 20000 becomes 20000; both ends
// of int are clamped the same way.
TEST(NumberFieldsTest, CycleSizeAndMinimumSpeedAreHeldWithinTheirLimits) {
    const std::pair<int, int> cycle[] = {{0, 720},       {-5, 720},      {-2147483647 - 1, 720},
                                         {1, 1},         {360, 360},     {65535, 65535},
                                         {65536, 65535}, {70000, 65535}, {2147483647, 65535}};
    for (const auto& [typed, shown] : cycle) {
        EXPECT_EQ(CorrectCycleSize(typed), shown) << typed;
    }
    const std::pair<int, int> minimum[] = {
        {0, 0},       {1, 500},       {100, 500},     {499, 500}, {500, 500},
        {1800, 1800}, {20000, 20000}, {20001, 20000}, {-1, 500},  {2147483647, 20000}};
    for (const auto& [typed, shown] : minimum) {
        EXPECT_EQ(CorrectMinEngineSpeed(typed), shown) << typed;
    }
}

// Fields of TLevelValues, by the case names: restart item index, cycle size, minimum speed, and
// whether the memo is empty. Novice shows only 1/720/1800 with an empty memo; Advanced shows
// anything but a memo with text; Expert shows all. EnabledLevelCommands must give the same answers
// in Novice, Advanced, Expert order.
TEST(LevelRulesTest, EachLevelShowsOnlyWhatItCan) {
    const TLevelValues standard{1, 720, 1800, true};
    struct Case {
        const char* what;
        TLevelValues values;
        bool novice, advanced;
    };
    const Case cases[] = {
        {"standard values", standard, true, true},
        {"hard restart", {0, 720, 1800, true}, false, true},
        {"no restart item", {-1, 720, 1800, true}, false, true},
        {"cycle 360", {1, 360, 1800, true}, false, true},
        {"minimum speed 0", {1, 720, 0, true}, false, true},
        {"memo line", {1, 720, 1800, false}, false, false},
        {"memo and soft restart", {2, 720, 1800, false}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelCanShow(TDetailLevel::Novice, c.values), c.novice) << c.what;
        EXPECT_EQ(LevelCanShow(TDetailLevel::Advanced, c.values), c.advanced) << c.what;
        EXPECT_TRUE(LevelCanShow(TDetailLevel::Expert, c.values)) << c.what;
        const std::array<bool, 3> enabled = EnabledLevelCommands(c.values);
        EXPECT_EQ(enabled, (std::array<bool, 3>{c.novice, c.advanced, true})) << c.what;
    }
}

// LevelHeight takes the full height and two panel heights: Expert keeps 431, Advanced takes one 83
// off to 348, Novice takes both off to 265, and 400 less 80 and 90 gives 230.
TEST(LevelRulesTest, HeightsTakeOffThePanelsALevelHides) {
    EXPECT_EQ(LevelHeight(TDetailLevel::Expert, 431, 83, 83), 431);
    EXPECT_EQ(LevelHeight(TDetailLevel::Advanced, 431, 83, 83), 348);
    EXPECT_EQ(LevelHeight(TDetailLevel::Novice, 431, 83, 83), 265);
    EXPECT_EQ(LevelHeight(TDetailLevel::Novice, 400, 80, 90), 230);
    EXPECT_FALSE(ShowsExtendedPanel(TDetailLevel::Novice));
    EXPECT_TRUE(ShowsExtendedPanel(TDetailLevel::Advanced));
    EXPECT_FALSE(ShowsExpertPanel(TDetailLevel::Advanced));
    EXPECT_TRUE(ShowsExpertPanel(TDetailLevel::Expert));
}

// Values of a new set; its description is "Cyl=4", so index 3 reads as four cylinders and the
// other values (vehicle 0, firing order 0, restart 1, cycle 720, minimum 1800, lamp 0) add no
// fragment.
TDescriptionValues NewSet() {
    TDescriptionValues v;
    v.vehicleTypeIndex = 0;
    v.cylinderCountIndex = 3;
    v.firingOrderIndex = 0;
    v.restartModeIndex = 1;
    v.cycleSize = 720;
    v.minEngineSpeed = 1800;
    v.flashLampModeIndex = 0;
    v.startSpeed = 10000;
    v.stopSpeed = 10500;
    return v;
}

// Fragments come in editor order, joined with ", ": vehicle type, cylinders, "uneven" for firing
// order 1, "hard" or "soft" for restart 0 or 2, ICSize and nMin for 360 and 0 but not for 720 and
// 1800 nor when their fields are disabled, the lamp, then "..." for a memo with text.
TEST(AutoDescriptionTest, FragmentsFollowTheEditorsInOrder) {
    struct Case {
        const char* what;
        TDescriptionValues values;
        std::string text;
    };
    TDescriptionValues offRoad = NewSet();
    offRoad.vehicleTypeIndex = 1;
    offRoad.cylinderCountIndex = 1;
    offRoad.firingOrderIndex = 1;
    offRoad.restartModeIndex = 0;
    offRoad.flashLampModeIndex = kGsf;
    offRoad.startSpeed = 9000;
    offRoad.stopSpeed = 9500;

    std::vector<Case> cases{{"a new set", NewSet(), "Cyl=4"},
                            {"off-road", offRoad, "Off-road, Cyl=2, uneven, hard, GSF=9000-9500"}};
    // Each with() case starts from NewSet, applies one change and expects its text.
    const auto with = [&cases](const char* what, auto change, const char* text) {
        TDescriptionValues v = NewSet();
        change(v);
        cases.push_back({what, v, text});
    };
    with(
        "autocross 6 cylinders", [](auto& v) { v.vehicleTypeIndex = 2, v.cylinderCountIndex = 4; },
        "Autocross, Cyl=6");
    with(
        "8 cylinders", [](auto& v) { v.cylinderCountIndex = 5; }, "Cyl=8");
    with(
        "single cylinder", [](auto& v) { v.cylinderCountIndex = 0; }, "Cyl=1");
    // The cylinder fragment is left out for index -1, and with no other fragment the text is
    // empty.
    with(
        "no cylinder item", [](auto& v) { v.cylinderCountIndex = -1; }, "");
    with(
        "soft restart", [](auto& v) { v.restartModeIndex = 2; }, "Cyl=4, soft");
    with(
        "no restart item", [](auto& v) { v.restartModeIndex = -1; }, "Cyl=4");
    with(
        "cycle and minimum speed", [](auto& v) { v.cycleSize = 360, v.minEngineSpeed = 0; },
        "Cyl=4, ICSize=360, nMin=0");
    with(
        "disabled cycle and minimum fields",
        [](auto& v) {
            v.cycleSize = 0, v.minEngineSpeed = 0;
            v.cycleSizeEnabled = false, v.minEngineSpeedEnabled = false;
        },
        "Cyl=4");
    // For GSF a start alone gives "GSF=start", a stop alone "RLF=stop", both give "GSF=start-stop"
    // and neither gives nothing; RBD needs both speeds.
    with(
        "GSF start only", [](auto& v) { v.flashLampModeIndex = kGsf, v.stopSpeed = 0; },
        "Cyl=4, GSF=10000");
    with(
        "RLF only", [](auto& v) { v.flashLampModeIndex = kGsf, v.startSpeed = 0; },
        "Cyl=4, RLF=10500");
    with(
        "GSF unused", [](auto& v) { v.flashLampModeIndex = kGsf, v.startSpeed = v.stopSpeed = 0; },
        "Cyl=4");
    with(
        "RBD", [](auto& v) { v.flashLampModeIndex = kRbd; }, "Cyl=4, RBD=10000-10500");
    with(
        "RBD without end", [](auto& v) { v.flashLampModeIndex = kRbd, v.stopSpeed = 0; }, "Cyl=4");
    with(
        "lamp not shown", [](auto& v) { v.flashLampModeIndex = -1; }, "Cyl=4");
    with(
        "memo", [](auto& v) { v.memoEmpty = false; }, "Cyl=4, ...");
    // The memo's "..." then stands alone, without a leading comma.
    with(
        "nothing but the memo", [](auto& v) { v.cylinderCountIndex = -1, v.memoEmpty = false; },
        "...");
    for (const Case& c : cases) {
        EXPECT_EQ(BuildAutoDescription(c.values), c.text) << c.what;
    }
}

// Counted: "Autocross, " 11, "Cyl=3, " 7, "uneven, " 8, "soft, " 6, "ICSize=65535, " 14,
// "nMin=20000, " 12 and "GSF=19999-20000" 15 make exactly 73, so the memo's ", ..." would reach 78
// and is cut off entirely.
TEST(AutoDescriptionTest, ALongDescriptionIsCutToItsFirst73Characters) {
    TDescriptionValues v = NewSet();
    v.vehicleTypeIndex = 2;
    v.cylinderCountIndex = 2;
    v.firingOrderIndex = 1;
    v.restartModeIndex = 2;
    v.cycleSize = 65535;
    v.minEngineSpeed = 20000;
    v.flashLampModeIndex = kGsf;
    v.startSpeed = 19999;
    v.stopSpeed = 20000;
    v.memoEmpty = false;
    // The memo's fragment falls off whole.
    EXPECT_EQ(BuildAutoDescription(v),
              "Autocross, Cyl=3, uneven, soft, ICSize=65535, nMin=20000, GSF=19999-20000");
    // A cycle size being typed (not yet corrected) is one digit longer: the
    // cut ends inside the lamp's fragment.
    v.cycleSize = 100000;
    // ICSize=100000 adds one character, 74 in all, so the cut takes the last 0 of the stop speed.
    EXPECT_EQ(BuildAutoDescription(v),
              "Autocross, Cyl=3, uneven, soft, ICSize=100000, nMin=20000, GSF=19999-2000");
}

// An empty first text gives the second alone, with no separator.
TEST(AutoDescriptionTest, JoinWithCommaLeavesOutAnEmptyFirstText) {
    EXPECT_EQ(JoinWithComma("", "b"), "b");
    EXPECT_EQ(JoinWithComma("a", "b"), "a, b");
}

} // namespace
} // namespace zor
