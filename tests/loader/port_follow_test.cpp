// The port box follows serial ports that come and go while the wizard is
// open: links to pseudo-terminals appear in and vanish from the device
// folder (or the folder itself is replaced), and the box must follow within
// a deadline through the window's own device watcher.
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/device_watcher.h"
#include "platform/qt_text.h"
#include "sim/sim_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/eventually.h"
#include "tools/bootloader_fixtures.h"
#include "tools/file_contents.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using wizard_test::Items;
using wizard_test::Selected;

using platform::DeviceEvent;
using test_support::Eventually;
using wizard_test::WizardStart;

// Waits until the box lists exactly these ports.
::testing::AssertionResult Lists(const TMainForm& form, const std::vector<std::string>& ports) {
    if (Eventually([&] { return Items(*form.Controls().PortComboBox) == ports; })) {
        return ::testing::AssertionSuccess();
    }
    std::string shown;
    for (const std::string& item : Items(*form.Controls().PortComboBox)) {
        shown += " " + item;
    }
    return ::testing::AssertionFailure() << "the box lists:" << shown;
}

// Something that is no serial port (a disk) appears in the device folder:
// the watcher reports it, and the window looks at an unchanged port list.
void AddNoPort(WizardStart& start, const std::string& name) {
    tools::WriteFile(start.Devices() / name, "");
}

// The device folder is replaced by another one in its place that holds these
// ports: the watcher loses the folder it watched and reports a change of
// kind Other, no port's arrival or removal.
void ReplaceDeviceFolder(WizardStart& start, const std::vector<std::string>& ports) {
    namespace fs = std::filesystem;
    const std::string folder = start.Devices().Path();
    const std::string next = folder + ".next";
    const std::string old = folder + ".old";
    fs::create_directory(next);
    for (const std::string& port : ports) {
        fs::create_symlink("/dev/null", next + "/" + port); // a character device
    }
    fs::rename(folder, old);
    fs::rename(next, folder);
    fs::remove_all(old);
}

// A device watcher of the test's own: what the machine reported.
class Witness {
public:
    Witness() {
        QObject::connect(&watcher_, &platform::DeviceWatcher::DeviceChanged, &watcher_,
                         [this](const DeviceEvent& event) { kinds_.push_back(event.kind); });
        watcher_.Start();
    }

    // Waits until a change of that kind has been reported.
    ::testing::AssertionResult Saw(DeviceEvent::Kind kind) {
        return Eventually(
            [&] { return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end(); });
    }

private:
    platform::DeviceWatcher watcher_;
    std::vector<DeviceEvent::Kind> kinds_;
};

// How often the box has been emptied: every fill empties it first.
class Emptyings {
public:
    explicit Emptyings(const QComboBox& box) {
        QObject::connect(box.model(), &QAbstractItemModel::rowsRemoved, box.model(), [this, &box] {
            if (box.count() == 0) {
                ++count_;
            }
        });
    }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// The user picks a port in the box with the keyboard.
void ChoosePort(TMainForm& form, const std::string& port) {
    form.Controls().PortComboBox->setFocus();
    while (Selected(*form.Controls().PortComboBox) != port) {
        const int before = form.Controls().PortComboBox->currentIndex();
        QTest::keyClick(form.Controls().PortComboBox, Qt::Key_Down);
        ASSERT_NE(form.Controls().PortComboBox->currentIndex(), before) << "no item " << port;
    }
}

TEST(PortFollow, PortsThatComeAndGoKeepTheChosenOne) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB2");
    auto form = start.Show();
    ASSERT_NE(form->PortWatcher(), nullptr);
    EXPECT_NE(form->PortWatcher()->Sources() & platform::DeviceWatcher::kFolderWatch, 0u);
    EXPECT_EQ(Items(*form->Controls().PortComboBox),
              (std::vector<std::string>{"ttyUSB0", "ttyUSB2"}));
    ChoosePort(*form, "ttyUSB2");

    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB2");
    start.Unplug("ttyUSB0");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB2");
    // The chosen port goes: nothing is chosen, nothing picked in its place.
    start.Unplug("ttyUSB2");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "");
    EXPECT_EQ(form->CurrentPage(), "Start");
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_EQ(start.boxes.Count(), 0u);
}

TEST(PortFollow, TheFirstPortsToAppearArePickedOnlyAfterTheFirstFill) {
    WizardStart start;
    auto form = start.Show({"-u"});
    // No port at all: nothing has been filled yet, and a look at the list,
    // still empty, fills nothing either.
    EXPECT_EQ(form->Controls().PortComboBox->count(), 0);
    AddNoPort(start, "sdb");
    // The folder's changes are reported in their order: the window has
    // looked at the empty list before it sees the first port.
    start.Plug("ttyACM0");
    ASSERT_TRUE(Lists(*form, {"ttyACM0"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "") << "the first fill picks no port";
    // The first fill is over: a new port is picked.
    start.Plug("ttyACM1");
    ASSERT_TRUE(Lists(*form, {"ttyACM0", "ttyACM1"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyACM1");
}

TEST(PortFollow, AutoUpdatePortTakesTheNewPortOnlyWhenAsked) {
    for (const bool autoUpdate : {true, false}) {
        SCOPED_TRACE(autoUpdate ? "-u" : "without -u");
        WizardStart start;
        start.Plug("ttyUSB0");
        auto form = start.Show(autoUpdate ? std::vector<std::string>{"-u", "ttyUSB0"}
                                          : std::vector<std::string>{"ttyUSB0"});
        EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB0");
        // Two ports at once: the first of them in the list's order.
        start.Plug("ttyUSB3");
        start.Plug("ttyS1");
        ASSERT_TRUE(Lists(*form, {"ttyS1", "ttyUSB0", "ttyUSB3"}));
        EXPECT_EQ(Selected(*form->Controls().PortComboBox), autoUpdate ? "ttyS1" : "ttyUSB0");
        EXPECT_EQ(form->CurrentPage(), "Start");
        EXPECT_EQ(form->State(), wsStart);
    }
}

TEST(PortFollow, AFixedPortListIsNotWatched) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.Config(".cfg", "Ports=COM1|COM2\r\nAutoUpdatePort=1\r\n");
    auto form = start.Show();
    EXPECT_EQ(form->PortWatcher(), nullptr);
    // Every kind of change the machine can report.
    Witness witness;
    start.Plug("ttyUSB1");
    ASSERT_TRUE(witness.Saw(DeviceEvent::Kind::Arrival));
    start.Unplug("ttyUSB0");
    ASSERT_TRUE(witness.Saw(DeviceEvent::Kind::Removal));
    ReplaceDeviceFolder(start, {"ttyUSB1", "ttyUSB2"});
    ASSERT_TRUE(witness.Saw(DeviceEvent::Kind::Other));
    EXPECT_EQ(Items(*form->Controls().PortComboBox), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "");
}

TEST(PortFollow, EveryDeviceEventLooksAtTheList) {
    // On this line of the system, events other than a port's arrival or
    // removal refresh the list too.
    struct Row {
        DeviceEvent::Kind kind;
        std::vector<std::string> before; // the ports at the first show
        std::function<void(WizardStart&)> change;
    };
    const Row rows[] = {
        {DeviceEvent::Kind::Arrival, {"ttyUSB0"}, [](WizardStart& s) { s.Plug("ttyUSB1"); }},
        {DeviceEvent::Kind::Removal,
         {"ttyUSB0", "ttyUSB1", "ttyUSB2"},
         [](WizardStart& s) { s.Unplug("ttyUSB2"); }},
        {DeviceEvent::Kind::Other,
         {"ttyUSB0"},
         [](WizardStart& s) {
             ReplaceDeviceFolder(s, {"ttyUSB0", "ttyUSB1"});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        WizardStart start;
        for (const std::string& port : row.before) {
            start.Plug(port);
        }
        auto form = start.Show();
        Witness witness;
        row.change(start);
        ASSERT_TRUE(witness.Saw(row.kind));
        EXPECT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    }
}

TEST(PortFollow, TheSameListChangesNothing) {
    for (const bool autoUpdate : {true, false}) {
        SCOPED_TRACE(autoUpdate ? "-u" : "without -u");
        WizardStart start;
        start.Plug("ttyUSB0");
        start.Plug("ttyUSB1");
        auto form =
            start.Show(autoUpdate ? std::vector<std::string>{"-u"} : std::vector<std::string>{});
        ChoosePort(*form, "ttyUSB1");
        const Emptyings emptied(*form->Controls().PortComboBox);
        AddNoPort(start, "sdb");
        // A port after it: once the box lists it, the window has looked at
        // the unchanged list too.
        start.Plug("ttyUSB2");
        ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
        EXPECT_EQ(emptied.Count(), 1) << "the unchanged list filled the box anew";
        // The new port is the only one the list seen last did not hold.
        EXPECT_EQ(Selected(*form->Controls().PortComboBox), autoUpdate ? "ttyUSB2" : "ttyUSB1");
    }
}

// A new port while the wizard is on page "Start2" (connecting) or "Info":
// back to page "Start" on the new port, and with StartPage 2 on to
// connecting again at once.
class PortFollowWhileConnecting : public ::testing::TestWithParam<int> {};

TEST_P(PortFollowWhileConnecting, ANewPortTakesOverTheConnection) {
    const int startPage = GetParam();
    WizardStart start;
    start.Plug("ttyUSB0");
    start.File("fw.bin", tools::Bytes(tools::MakeFirmware()));
    start.Config(".cfg", "File=fw.bin\r\nAutoUpdatePort=1\r\nStartPage=" +
                             std::to_string(startPage) + "\r\n");
    auto form = start.Show({"ttyUSB0"});
    ASSERT_EQ(form->Settings().FStartPage, startPage);
    // The wizard connects on ttyUSB0: by itself with StartPage 2, on Next
    // otherwise. No box answers there.
    if (startPage != 2) {
        QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
    }
    ASSERT_EQ(form->State(), wsConnecting);
    ASSERT_EQ(form->Connection().PortName(), "ttyUSB0");
    ASSERT_TRUE(Eventually([&] { return !start.Port("ttyUSB0").ReadAvailable().empty(); }))
        << "the link does not wake the box";

    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB1");
    if (startPage == 1) {
        // Back on page "Start", waiting for Next.
        EXPECT_FALSE(form->Connection().IsOpen());
        wizard_test::ExpectPageStartAsItWas(*form);
        return;
    }
    // StartPage 2: Prev, then Next on the new port.
    EXPECT_EQ(form->State(), wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    EXPECT_TRUE(form->Connection().IsOpen());
    EXPECT_EQ(form->Connection().PortName(), "ttyUSB1");
    ASSERT_TRUE(Eventually([&] { return !start.Port("ttyUSB1").ReadAvailable().empty(); }))
        << "the link does not wake the box on the new port";
}

INSTANTIATE_TEST_SUITE_P(StartPage, PortFollowWhileConnecting, ::testing::Values(1, 2));

TEST(PortFollow, WithoutAutoUpdateANewPortLeavesTheConnectionAlone) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.File("fw.bin", tools::Bytes(tools::MakeFirmware()));
    start.Config(".cfg", "File=fw.bin\r\nStartPage=2\r\n");
    auto form = start.Show({"ttyUSB0"});
    // The first show has connected at once on ttyUSB0.
    ASSERT_EQ(form->State(), wsConnecting);
    ASSERT_EQ(form->Connection().PortName(), "ttyUSB0");
    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB0");
    EXPECT_EQ(form->State(), wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    EXPECT_EQ(form->Connection().PortName(), "ttyUSB0");
}

TEST(PortFollow, DuringARunTheBoxIsRefilledButNothingElseHappens) {
    WizardStart start;
    sim::PtyPair& port = start.Plug("ttyUSB0");
    sim::SimBox box(port.Master(), port.Slave());
    box.Start();
    const std::string file =
        start.File("fw.bin", tools::Bytes(tools::MakeFirmware({.blocks = 100})));
    auto form = start.Show({"-u", "ttyUSB0", file});
    QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return form->State() != wsConnecting; })) << "no box read";
    ASSERT_EQ(form->State(), wsInfo);
    ASSERT_TRUE(form->Controls().NextButton->isEnabled());

    // A port is plugged in once the run goes; what the window shows when
    // the box has followed it, at the next step of the bar.
    struct Seen {
        std::string selected;
        TWizardState state;
        std::string page;
        bool portEnabled;
    };
    std::optional<Seen> seen;
    QObject::connect(
        form->Controls().ProgressBar, &QProgressBar::valueChanged, form.get(), [&](int value) {
            if (value == 1) {
                start.Plug("ttyUSB1");
            } else if (value > 1 && !seen && Items(*form->Controls().PortComboBox).size() == 2) {
                seen = Seen{Selected(*form->Controls().PortComboBox), form->State(),
                            form->CurrentPage().toStdString(),
                            form->Controls().PortComboBox->isEnabled()};
            }
        });
    QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton); // returns after the run
    box.Stop();
    ASSERT_TRUE(seen.has_value()) << "the box did not follow the port during the run";
    EXPECT_EQ(seen->selected, "ttyUSB1");
    EXPECT_EQ(seen->state, wsProgramming);
    EXPECT_EQ(seen->page, "Info");
    EXPECT_FALSE(seen->portEnabled);
    // The run was not disturbed.
    EXPECT_TRUE(form->Controls().StatusLabel->isVisible());
    EXPECT_EQ(form->Controls().StatusLabel->text().toStdString(),
              "Firmware successfully programmed.");
}

TEST(PortFollow, AClosedWindowFollowsNoMorePorts) {
    WizardStart start;
    start.Plug("ttyUSB0");
    auto form = start.Show();
    form->close();
    EXPECT_EQ(form->PortWatcher()->Sources(), platform::DeviceWatcher::kNoSource);
}

} // namespace
