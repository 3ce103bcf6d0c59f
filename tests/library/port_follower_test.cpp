// What a port chooser does with the port lists that device changes bring:
// when it is filled anew and which port is chosen afterwards, under both
// programs' rules for the first fill.
#include "library/port_follower.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

struct Step {
    std::optional<List> list; // nothing: the listing failed
    bool filled;              // the chooser is filled anew
    std::string chosen;       // the port chosen afterwards
    bool picked = false;      // chosen because it has just appeared
};

struct Row {
    const char* what;
    TFirstFill rule;
    std::string chosen; // before the first step
    bool autoUpdate;
    std::vector<Step> steps;
};

constexpr TFirstFill kZor = TFirstFill::FirstLook;
constexpr TFirstFill kTorvik = TFirstFill::FirstPorts;

const Row kRows[] = {
    {"the first look fills also with an empty list",
     kZor,
     "",
     true,
     {{List{}, true, ""}, {List{}, false, ""}, {List{"ttyUSB0"}, true, "ttyUSB0", true}}},
    {"an empty list before the first ports is no fill",
     kTorvik,
     "",
     true,
     {{List{}, false, ""},
      {List{"ttyACM0"}, true, ""},
      {List{"ttyACM0", "ttyACM1"}, true, "ttyACM1", true}}},
    {"the first fill chooses nothing by itself",
     kZor,
     "ttyS0",
     true,
     {{List{"ttyACM0", "ttyS0"}, true, "ttyS0"}}},
    {"the first ports choose nothing by themselves",
     kTorvik,
     "",
     true,
     {{List{"ttyACM0", "ttyS0"}, true, ""}}},
    {"the same list again changes nothing",
     kZor,
     "ttyS0",
     true,
     {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0"}, false, "ttyS0"}}},
    {"the same ports again change nothing",
     kTorvik,
     "",
     true,
     {{List{"ttyUSB0", "ttyUSB1"}, true, ""},
      {List{"ttyUSB0", "ttyUSB1"}, false, ""},
      {List{"ttyUSB0", "ttyUSB1", "ttyUSB2"}, true, "ttyUSB2", true}}},
    {"a failed listing keeps everything",
     kZor,
     "ttyS0",
     true,
     {{std::nullopt, false, "ttyS0"},
      {List{"ttyS0"}, true, "ttyS0"},
      {std::nullopt, false, "ttyS0"}}},
    {"a failed listing is no first fill",
     kTorvik,
     "",
     true,
     {{std::nullopt, false, ""}, {List{"ttyS0"}, true, ""}, {std::nullopt, false, ""}}},
    {"two new ports at once: the first in list order",
     kZor,
     "ttyS0",
     true,
     {{List{"ttyS0"}, true, "ttyS0"},
      {List{"ttyACM0", "ttyS0", "ttyUSB0"}, true, "ttyACM0", true}}},
    {"without auto-update the choice stays",
     kZor,
     "ttyS0",
     false,
     {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0", "ttyUSB0"}, true, "ttyS0"}}},
    {"without auto-update nothing is chosen",
     kTorvik,
     "",
     false,
     {{List{"ttyS0"}, true, ""}, {List{"ttyS0", "ttyUSB0"}, true, ""}}},
    {"the chosen port gone and back stays chosen",
     kZor,
     "ttyUSB0",
     false,
     {{List{"ttyUSB0"}, true, "ttyUSB0"},
      {List{}, true, "ttyUSB0"},
      {List{"ttyUSB0"}, true, "ttyUSB0"}}},
    {"all ports gone is a change",
     kTorvik,
     "",
     false,
     {{List{"ttyUSB0"}, true, ""}, {List{}, true, ""}, {List{}, false, ""}}},
    {"another order is a change, but brings nothing new",
     kZor,
     "ttyS1",
     true,
     {{List{"ttyS0", "ttyS1"}, true, "ttyS1"}, {List{"ttyS1", "ttyS0"}, true, "ttyS1"}}},
    {"another letter case is another port",
     kZor,
     "ttyS0",
     true,
     {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0", "TTYS0"}, true, "TTYS0", true}}},
    {"a port back after its removal counts as new",
     kZor,
     "ttyS0",
     true,
     {{List{"ttyS0", "ttyUSB0"}, true, "ttyS0"},
      {List{"ttyS0"}, true, "ttyS0"},
      {List{"ttyS0", "ttyUSB0"}, true, "ttyUSB0", true}}},
};

// Runs the steps as a window does: the chosen port it passes is the one the
// last fill left chosen. A fill lists the new ports and selects the chosen
// one where it stands.
TEST(PortFollower, FillsOnChangesAndChoosesNewPortsOnlyAfterTheFirstFillWithAutoUpdate) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        TPortFollower follower(row.rule);
        std::string chosen = row.chosen;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = row.steps[i];
            const auto fill = follower.Follow(step.list, chosen, row.autoUpdate);
            ASSERT_EQ(fill.has_value(), step.filled);
            if (fill) {
                EXPECT_EQ(fill->ports, *step.list);
                EXPECT_EQ(fill->picked, step.picked);
                chosen = fill->chosen;
                const auto at = std::find(fill->ports.begin(), fill->ports.end(), chosen);
                EXPECT_EQ(fill->selected, at == fill->ports.end()
                                              ? -1
                                              : static_cast<int>(at - fill->ports.begin()));
            }
            EXPECT_EQ(chosen, step.chosen);
        }
    }
}

} // namespace
