// The port menu and the port box follow serial ports that are plugged in
// and pulled out: entries appear in and vanish from the test's device
// folder, and the window's own device watcher must bring the change within
// a deadline.
#include "configurator/main_form.h"
#include "platform/device_watcher.h"
#include "tests/configurator/zor_start.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zor_test::CheckedItems;
using zor_test::Eventually;
using zor_test::Items;
using zor_test::MenuItems;
using zor_test::Selected;
using zor_test::ZorStart;
using Names = std::vector<std::string>;

// Waits until the menu and the box list exactly these ports.
::testing::AssertionResult Lists(const zor::TMainForm& form, const Names& ports) {
    // The box and the menu must match in content and order at the same check; Eventually keeps
    // checking until they do or its time runs out.
    if (Eventually([&] {
            return Items(*form.Controls().PortComboBox) == ports &&
                   MenuItems(*form.Controls().COMport) == ports;
        })) {
        return ::testing::AssertionSuccess();
    }
    // On failure only the box's current items are reported.
    std::string shown;
    for (const std::string& item : Items(*form.Controls().PortComboBox)) {
        shown += " " + item;
    }
    return ::testing::AssertionFailure() << "the box lists:" << shown;
}

// The menu's check, the box's choice, the window's port and the two
// commands that need a port agree on port ("" for none shown).
void ExpectChoice(const zor::TMainForm& form, const std::string& shown, const char* what) {
    const auto& c = form.Controls();
    EXPECT_EQ(Selected(*c.PortComboBox), shown) << what;
    // The menu has either no checked item or exactly the shown port.
    EXPECT_EQ(CheckedItems(*c.COMport), shown.empty() ? Names{} : Names{shown}) << what;
    // Program, NewCOM and both tool buttons are enabled only while a port is shown.
    EXPECT_EQ(c.Program->isEnabled(), !shown.empty()) << what;
    EXPECT_EQ(c.NewCOM->isEnabled(), !shown.empty()) << what;
    EXPECT_EQ(form.ToolButtons().ProgramToolButton->isEnabled(), !shown.empty()) << what;
    EXPECT_EQ(form.ToolButtons().ReadToolButton->isEnabled(), !shown.empty()) << what;
}

// The user picks a port in the box with the keyboard.
void ChooseInBox(zor::TMainForm& form, const std::string& port) {
    QComboBox* box = form.Controls().PortComboBox;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    while (Selected(*box) != port) {
        const int before = box->currentIndex();
        QTest::keyClick(box, Qt::Key_Down);
        // Down at the last item leaves the index unchanged, so a missing port ends the helper here
        // instead of looping.
        ASSERT_NE(box->currentIndex(), before) << "no item " << port;
    }
}

TEST(PortMenu, FollowsThePortsThroughTheFolderWatchAndKeepsTheChoice) {
    ZorStart start;
    // The stored setting switches automatic port update off for this window.
    start.StoreZor({{"AutoUpdatePort", 0u}});
    // Plugged before Show, so the first listing already holds both ports.
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB2");
    auto form = start.Show();
    ASSERT_NE(form->PortWatcher(), nullptr);
    // Sources is a bit mask: folder watch on, polling off, so each change below must come through
    // the folder watch.
    EXPECT_NE(form->PortWatcher()->Sources() & platform::DeviceWatcher::kFolderWatch, 0u);
    EXPECT_EQ(form->PortWatcher()->Sources() & platform::DeviceWatcher::kPolling, 0u);
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB2"}));
    // No stored port: two ports listed, none chosen.
    ExpectChoice(*form, "", "a first start chooses nothing");

    ChooseInBox(*form, "ttyUSB2");
    EXPECT_EQ(form->Port(), "ttyUSB2");
    ExpectChoice(*form, "ttyUSB2", "chosen in the box");

    start.Plug("ttyUSB1");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    // ttyUSB1 is new, but with automatic update off it is only listed.
    ExpectChoice(*form, "ttyUSB2", "without automatic update a new port is only listed");
    start.Unplug("ttyUSB0");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1", "ttyUSB2"}));
    ExpectChoice(*form, "ttyUSB2", "the chosen port stays while present");

    start.Unplug("ttyUSB2");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1"}));
    // The box shows nothing while Port() still holds ttyUSB2; when it comes back it is shown as
    // chosen again.
    ExpectChoice(*form, "", "the chosen port went");
    EXPECT_EQ(form->Port(), "ttyUSB2") << "the port is kept while absent";
    start.Plug("ttyUSB2");
    ASSERT_TRUE(Lists(*form, {"ttyUSB1", "ttyUSB2"}));
    ExpectChoice(*form, "ttyUSB2", "the chosen port came back");
}

TEST(PortMenu, WithAutomaticUpdateANewPortBecomesTheChoice) {
    // Nothing stores AutoUpdatePort here, and the window starts with it on.
    ZorStart start;
    start.Plug("ttyS0");
    start.StorePort("ttyS0");
    auto form = start.Show();
    ASSERT_TRUE(form->AutoUpdatePort());
    ExpectChoice(*form, "ttyS0", "the stored port");

    start.Plug("ttyUSB3");
    ASSERT_TRUE(Lists(*form, {"ttyS0", "ttyUSB3"}));
    // With automatic update on, the newly plugged ttyUSB3 replaces the stored ttyS0.
    ExpectChoice(*form, "ttyUSB3", "the new port");
    EXPECT_EQ(form->Port(), "ttyUSB3");

    // One trigger turns the flag off and unchecks the action.
    form->Controls().AutoUpdate->trigger();
    EXPECT_FALSE(form->AutoUpdatePort());
    EXPECT_FALSE(form->Controls().AutoUpdate->isChecked());
    start.Plug("ttyACM0");
    // ttyACM0 sorts first and is new, but with the update off the choice stays.
    ASSERT_TRUE(Lists(*form, {"ttyACM0", "ttyS0", "ttyUSB3"}));
    ExpectChoice(*form, "ttyUSB3", "switched off, the choice stays");
}

TEST(PortMenu, TheMenuAndTheBoxChooseAlike) {
    ZorStart start;
    start.Plug("ttyACM0");
    start.Plug("ttyACM1");
    auto form = start.Show();
    zor_test::MenuItem(*form->Controls().COMport, "ttyACM1")->trigger();
    ExpectChoice(*form, "ttyACM1", "chosen in the menu");
    // Choosing the checked item again keeps it checked.
    zor_test::MenuItem(*form->Controls().COMport, "ttyACM1")->trigger();
    ExpectChoice(*form, "ttyACM1", "chosen in the menu again");
    // After a menu choice the box can still change it, and the menu's check follows.
    ChooseInBox(*form, "ttyACM0");
    ExpectChoice(*form, "ttyACM0", "chosen in the box");
}

TEST(PortMenu, WithoutPortsTheMenuAndTheBoxAreDisabled) {
    ZorStart start;
    auto form = start.Show();
    const auto& c = form->Controls();
    // With no port both the box and the menu's own action are disabled.
    EXPECT_FALSE(c.PortComboBox->isEnabled());
    EXPECT_FALSE(c.COMport->menuAction()->isEnabled());
    ExpectChoice(*form, "", "no port at all");

    start.Plug("ttyUSB0");
    ASSERT_TRUE(Lists(*form, {"ttyUSB0"}));
    EXPECT_TRUE(c.PortComboBox->isEnabled());
    EXPECT_TRUE(c.COMport->menuAction()->isEnabled());
    // The window started with an empty list, so ttyUSB0 is new and, with automatic update on by
    // default, becomes the choice.
    ExpectChoice(*form, "ttyUSB0", "the first port after the start is new");

    // The box holds focus when its last port goes, so the focus check below shows that disabling
    // it moves the focus away.
    c.PortComboBox->setFocus();
    start.Unplug("ttyUSB0");
    ASSERT_TRUE(Lists(*form, {}));
    EXPECT_FALSE(c.PortComboBox->isEnabled());
    EXPECT_FALSE(c.COMport->menuAction()->isEnabled());
    EXPECT_FALSE(c.PortComboBox->hasFocus());
    ExpectChoice(*form, "", "the last port went");
}

} // namespace
