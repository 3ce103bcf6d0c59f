// The port box follows serial ports that come and go while the wizard is
// open: links to pseudo-terminals appear in and vanish from the device
// folder, and the box must follow within a deadline through the window's
// own device watcher.
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/device_watcher.h"
#include "platform/qt_text.h"
#include "sim/sim_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/eventually.h"
#include "tools/bootloader_fixtures.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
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
    // No port at all: nothing has been filled yet.
    EXPECT_EQ(form->Controls().PortComboBox->count(), 0);
    EXPECT_TRUE(form->LastPortList().empty());
    EXPECT_TRUE(form->PortListFirstFill());
    start.Plug("ttyACM0");
    ASSERT_TRUE(Lists(*form, {"ttyACM0"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "") << "the first fill picks no port";
    EXPECT_FALSE(form->PortListFirstFill());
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
    start.Plug("ttyUSB1");
    for (const DeviceEvent::Kind kind :
         {DeviceEvent::Kind::Arrival, DeviceEvent::Kind::Removal, DeviceEvent::Kind::Other}) {
        form->OnDeviceChange(DeviceEvent{kind, "ttyUSB1"});
    }
    EXPECT_EQ(Items(*form->Controls().PortComboBox), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "");
}

TEST(PortFollow, EveryDeviceEventLooksAtTheList) {
    // On this line of the system, events other than a port's arrival or
    // removal refresh the list too.
    for (const DeviceEvent::Kind kind :
         {DeviceEvent::Kind::Arrival, DeviceEvent::Kind::Removal, DeviceEvent::Kind::Other}) {
        WizardStart start;
        start.Plug("ttyUSB0");
        auto form = start.Show();
        form->PortWatcher()->Stop(); // the test delivers the events itself
        start.Plug("ttyUSB1");
        form->OnDeviceChange(DeviceEvent{kind, kind == DeviceEvent::Kind::Other ? "" : "ttyUSB1"});
        EXPECT_EQ(Items(*form->Controls().PortComboBox),
                  (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    }
}

TEST(PortFollow, TheSameListChangesNothing) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB1");
    auto form = start.Show({"-u"});
    form->PortWatcher()->Stop();
    ChoosePort(*form, "ttyUSB1");
    form->RefreshPortList();
    EXPECT_EQ(Selected(*form->Controls().PortComboBox), "ttyUSB1");
    EXPECT_EQ(form->LastPortList(), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
}

// A new port while the wizard is on page "Start2" (connecting) or "Info":
// back to page "Start" on the new port, and with StartPage 2 on to
// connecting again at once.
class PortFollowWhileConnecting : public ::testing::TestWithParam<int> {};

TEST_P(PortFollowWhileConnecting, ANewPortTakesOverTheConnection) {
    const int startPage = GetParam();
    WizardStart start;
    start.Plug("ttyUSB0");
    start.File("fw.bin", test_support::Bytes(test_support::MakeFirmware()));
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
    start.File("fw.bin", test_support::Bytes(test_support::MakeFirmware()));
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
        start.File("fw.bin", test_support::Bytes(test_support::MakeFirmware({.blocks = 100})));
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
