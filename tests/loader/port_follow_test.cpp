// The port box follows serial ports that come and go while the wizard is
// open: links to pseudo-terminals appear in and vanish from the device
// folder, and the box must follow within a deadline through the window's
// own device watcher.
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/device_watcher.h"
#include "platform/qt_text.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/bootloader_fixtures.h"
#include "tests/support/eventually.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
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
    if (Eventually([&] { return Items(*form.PortComboBox) == ports; })) {
        return ::testing::AssertionSuccess();
    }
    std::string shown;
    for (const std::string& item : Items(*form.PortComboBox)) {
        shown += " " + item;
    }
    return ::testing::AssertionFailure() << "the box lists:" << shown;
}

// The user picks a port in the box with the keyboard.
void ChoosePort(TMainForm& form, const std::string& port) {
    form.PortComboBox->setFocus();
    while (Selected(*form.PortComboBox) != port) {
        const int before = form.PortComboBox->currentIndex();
        QTest::keyClick(form.PortComboBox, Qt::Key_Down);
        ASSERT_NE(form.PortComboBox->currentIndex(), before) << "no item " << port;
    }
}

TEST(PortFollow, PortsThatComeAndGoKeepTheChosenOne) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB2");
    auto form = start.Show();
    ASSERT_NE(form->PortWatcher(), nullptr);
    EXPECT_NE(form->PortWatcher()->Sources() & platform::DeviceWatcher::kFolderWatch, 0u);
    EXPECT_EQ(Items(*form->PortComboBox), (std::vector<std::string>{"ttyUSB0", "ttyUSB2"}));
    ChoosePort(*form, "ttyUSB2");

    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB2");
    start.Unplug("ttyUSB0");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB2");
    // The chosen port goes: nothing is chosen, nothing picked in its place.
    start.Unplug("ttyUSB2");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "");
    EXPECT_EQ(form->CurrentPage(), "Start");
    EXPECT_EQ(form->FState, wsStart);
    EXPECT_EQ(start.boxes.Count(), 0u);
}

TEST(PortFollow, TheFirstPortsToAppearArePickedOnlyAfterTheFirstFill) {
    WizardStart start;
    auto form = start.Show({"-u"});
    // No port at all: nothing has been filled yet.
    EXPECT_EQ(form->PortComboBox->count(), 0);
    EXPECT_TRUE(form->LastPortList.empty());
    EXPECT_TRUE(form->PortListFirstFill);
    start.Plug("ttyACM0");
    ASSERT_TRUE(Lists(*form, {"ttyACM0"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "") << "the first fill picks no port";
    EXPECT_FALSE(form->PortListFirstFill);
    start.Plug("ttyACM1");
    ASSERT_TRUE(Lists(*form, {"ttyACM0", "ttyACM1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyACM1");
}

TEST(PortFollow, AutoUpdatePortTakesTheNewPortOnlyWhenAsked) {
    for (const bool autoUpdate : {true, false}) {
        SCOPED_TRACE(autoUpdate ? "-u" : "without -u");
        WizardStart start;
        start.Plug("ttyUSB0");
        auto form = start.Show(autoUpdate ? std::vector<std::string>{"-u", "ttyUSB0"}
                                          : std::vector<std::string>{"ttyUSB0"});
        EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB0");
        // Two ports at once: the first of them in the list's order.
        start.Plug("ttyUSB3");
        start.Plug("ttyS1");
        ASSERT_TRUE(Lists(*form, {"ttyS1", "ttyUSB0", "ttyUSB3"}));
        EXPECT_EQ(Selected(*form->PortComboBox), autoUpdate ? "ttyS1" : "ttyUSB0");
        EXPECT_EQ(form->CurrentPage(), "Start");
        EXPECT_EQ(form->FState, wsStart);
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
    EXPECT_EQ(Items(*form->PortComboBox), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "");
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
        EXPECT_EQ(Items(*form->PortComboBox), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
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
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB1");
    // Another order counts as a change: the box is filled anew and the
    // chosen name chosen again; no port is new, so none is picked.
    form->LastPortList = {"ttyUSB1", "ttyUSB0"};
    form->RefreshPortList();
    EXPECT_EQ(form->LastPortList, (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB1");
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
    // The wizard connects on ttyUSB0 (the link opened as connecting does).
    form->FLink.Close();
    ASSERT_TRUE(form->FLink.Open("ttyUSB0"));
    ASSERT_TRUE(form->FLink.StartThread());
    form->ShowSituation(TWizardSituation::Connecting);
    form->FState = wsConnecting;
    ASSERT_TRUE(Eventually([&] { return !start.Port("ttyUSB0").ReadAvailable().empty(); }))
        << "the link does not wake the box";

    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB1");
    if (startPage == 1) {
        // Back on page "Start", waiting for Next.
        EXPECT_FALSE(form->FLink.IsOpen());
        wizard_test::ExpectPageStartAsItWas(*form);
        return;
    }
    // StartPage 2: Prev, then Next on the new port.
    EXPECT_EQ(form->FState, wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    EXPECT_TRUE(form->FLink.IsOpen());
    EXPECT_EQ(form->FLink.PortName(), "ttyUSB1");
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
    ASSERT_EQ(form->FState, wsConnecting);
    ASSERT_EQ(form->FLink.PortName(), "ttyUSB0");
    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB0");
    EXPECT_EQ(form->FState, wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    EXPECT_EQ(form->FLink.PortName(), "ttyUSB0");
}

TEST(PortFollow, DuringARunTheBoxIsRefilledButNothingElseHappens) {
    WizardStart start;
    start.Plug("ttyUSB0");
    auto form = start.Show({"-u", "ttyUSB0"});
    form->ShowSituation(TWizardSituation::Programming);
    form->FState = wsProgramming;
    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(Selected(*form->PortComboBox), "ttyUSB1");
    EXPECT_EQ(form->FState, wsProgramming);
    EXPECT_EQ(form->CurrentPage(), "Info");
    EXPECT_FALSE(form->PortComboBox->isEnabled());
}

TEST(PortFollow, AClosedWindowFollowsNoMorePorts) {
    WizardStart start;
    start.Plug("ttyUSB0");
    auto form = start.Show();
    form->close();
    EXPECT_EQ(form->PortWatcher()->Sources(), platform::DeviceWatcher::kNoSource);
}

} // namespace
