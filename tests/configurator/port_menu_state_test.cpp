// The port menu's refresh rule: when the menu is rebuilt and which port is
// chosen afterwards, over sequences of port lists as device changes bring
// them; and the machine's list read from a device folder.
#include "configurator/port_menu_state.h"
#include "platform/device_folder.h"
#include "tools/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

// One refresh: the listing it gets, whether it must rebuild, and the port chosen after it.
struct Step {
    std::optional<List> list; // nothing: the listing failed
    bool rebuilt;
    std::string port; // chosen afterwards
};

// Runs the steps as the window would: the box shows the last rebuilt list.
void RunSteps(const char* what, std::string port, bool autoUpdate, const std::vector<Step>& steps) {
    TPortMenuState state;
    // Changes only on a rebuild, as the box does; the first refresh rebuilds even an empty list,
    // so the state itself knows which refresh is the first.
    List shown;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Returns a rebuild with the list and port to show, or nothing when the box stays as it
        // is.
        const auto rebuild = state.Refresh(steps[i].list, shown, port, autoUpdate);
        EXPECT_EQ(rebuild.has_value(), steps[i].rebuilt) << what << ", step " << i;
        if (rebuild) {
            // The step's list is dereferenced here, so only steps with a list may expect a
            // rebuild.
            EXPECT_EQ(rebuild->ports, *steps[i].list) << what << ", step " << i;
            shown = rebuild->ports;
            port = rebuild->port;
        }
        EXPECT_EQ(port, steps[i].port) << what << ", step " << i;
    }
}

TEST(PortMenuRefresh, RebuildsOnChangesAndChoosesNewPortsOnlyWithAutoUpdate) {
    RunSteps("the first refresh rebuilds also an empty list", "", true,
             {{List{}, true, ""}, {List{}, false, ""}, {List{"ttyUSB0"}, true, "ttyUSB0"}});
    // ttyACM0 precedes ttyS0, but nothing is new on the first refresh, so ttyS0 stays.
    RunSteps("the first refresh chooses nothing by itself", "ttyS0", true,
             {{List{"ttyACM0", "ttyS0"}, true, "ttyS0"}});
    RunSteps("the same list again changes nothing", "ttyS0", true,
             {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0"}, false, "ttyS0"}});
    RunSteps("a failed listing keeps everything", "ttyS0", true,
             {{std::nullopt, false, "ttyS0"},
              {List{"ttyS0"}, true, "ttyS0"},
              {std::nullopt, false, "ttyS0"}});
    // Against ttyS0 both ttyACM0 and ttyUSB0 are new; ttyACM0 wins by list order.
    RunSteps(
        "two new ports at once: the first in list order", "ttyS0", true,
        {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyACM0", "ttyS0", "ttyUSB0"}, true, "ttyACM0"}});
    RunSteps("without auto-update the choice stays", "ttyS0", false,
             {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0", "ttyUSB0"}, true, "ttyS0"}});
    RunSteps("the chosen port gone and back stays chosen", "ttyUSB0", false,
             {{List{"ttyUSB0"}, true, "ttyUSB0"},
              {List{}, true, "ttyUSB0"},
              {List{"ttyUSB0"}, true, "ttyUSB0"}});
    // Same names in another order: rebuilt, yet nothing new to choose.
    RunSteps("another order is a change, but brings nothing new", "ttyS1", true,
             {{List{"ttyS0", "ttyS1"}, true, "ttyS1"}, {List{"ttyS1", "ttyS0"}, true, "ttyS1"}});
    RunSteps("another letter case is another port", "ttyS0", true,
             {{List{"ttyS0"}, true, "ttyS0"}, {List{"ttyS0", "TTYS0"}, true, "TTYS0"}});
    // New means absent from the list just before: ttyUSB0, dropped at step 1, becomes the choice
    // at step 2.
    RunSteps("a port back after its removal counts as new", "ttyS0", true,
             {{List{"ttyS0", "ttyUSB0"}, true, "ttyS0"},
              {List{"ttyS0"}, true, "ttyS0"},
              {List{"ttyS0", "ttyUSB0"}, true, "ttyUSB0"}});
}

TEST(ListSerialPorts, ListsTheTerminalsOfTheDeviceFolderSorted) {
    test_support::TempDir dev;
    // The previous folder is restored at the end so later tests list their own.
    const std::string previous = platform::SetDeviceFolderForTests(dev.Path());
    // An empty folder lists nothing.
    EXPECT_EQ(ListSerialPorts(), List{});
    for (const char* name : {"ttyUSB1", "ttyACM0", "ttyUSB0"}) {
        // Symbolic links to /dev/null make the entries; the listing goes by their names.
        std::filesystem::create_symlink("/dev/null", dev / name);
    }
    // Created out of order, listed sorted by name.
    EXPECT_EQ(ListSerialPorts(), (List{"ttyACM0", "ttyUSB0", "ttyUSB1"}));
    platform::SetDeviceFolderForTests(previous);
}

} // namespace
