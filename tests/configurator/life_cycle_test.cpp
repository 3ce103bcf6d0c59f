// ZOR's main window from its first show to its close: what the settings
// store gives the first show (position, port, automatic update, recent
// files), what the close writes and deletes, the files named on the command
// line and in "sfxcmd", and the end of the desktop session.
#include "configurator/main_form.h"
#include "library/window_placement.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/configurator/zor_start.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::MessageAnswer;
using zor_test::ZorStart;

// The centred position of the window on the desktop.
TPoint Centred(const zor::TMainForm& form) {
    // Passing no stored left or top leaves PlaceWindow to centre the window, and using the frame
    // size makes the result match the form's outer size.
    return PlaceWindow(std::nullopt, std::nullopt, form.frameGeometry().width(),
                       form.frameGeometry().height(), VirtualDesktop());
}

// Each case starts from a fresh ZorStart, so nothing stored by one case can leak into the next.
TEST(FirstShow, TakesTheStoredValuesThatFitAndDefaultsForTheRest) {
    struct Case {
        const char* what;
        zor_test::StoredValues zor;     // under ZOR's key; empty: no key at all
        std::optional<std::uint32_t> x; // expected position; nothing: centred
        std::optional<std::uint32_t> y;
        bool autoUpdate;
    };
    // Each coordinate is judged on its own. For example, a Left of 0xFFFFFFF6, which is below zero
    // when read as signed, is dropped and centred while its Top of 20 is kept. Of AutoUpdatePort,
    // only 0 switches the update off. Values stored as strings are ignored as if absent.
    const Case cases[] = {
        {"no store", {}, std::nullopt, std::nullopt, true},
        {"a position on the desktop", {{"Left", 30u}, {"Top", 20u}}, 30u, 20u, true},
        {"a negative left", {{"Left", 0xFFFFFFF6u}, {"Top", 20u}}, std::nullopt, 20u, true},
        {"a right edge off the desktop", {{"Left", 5000u}, {"Top", 0u}}, std::nullopt, 0u, true},
        {"a bottom edge off the desktop", {{"Left", 10u}, {"Top", 5000u}}, 10u, std::nullopt, true},
        {"automatic update off", {{"AutoUpdatePort", 0u}}, std::nullopt, std::nullopt, false},
        {"automatic update any other number",
         {{"AutoUpdatePort", 7u}},
         std::nullopt,
         std::nullopt,
         true},
        {"values of the wrong type",
         {{"Left", std::string("30")}, {"AutoUpdatePort", std::string("0")}},
         std::nullopt,
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        ZorStart start;
        if (!c.zor.empty()) {
            start.StoreZor(c.zor);
        }
        auto form = start.Show();
        // The centred point is taken from the shown form because its frame size is known only once
        // it is shown.
        const TPoint centred = Centred(*form);
        // The stored values are unsigned, while x() and y() are int, hence the casts.
        EXPECT_EQ(form->x(), c.x ? static_cast<int>(*c.x) : centred.left) << c.what;
        EXPECT_EQ(form->y(), c.y ? static_cast<int>(*c.y) : centred.top) << c.what;
        EXPECT_EQ(form->AutoUpdatePort(), c.autoUpdate) << c.what;
        // The AutoUpdatePort member and the menu's check mark must agree in every case.
        EXPECT_EQ(form->Controls().AutoUpdate->isChecked(), c.autoUpdate) << c.what;
        // No case stores a port or recent files, so the port stays empty and both the recent-files
        // submenu and its separator stay hidden.
        EXPECT_EQ(form->Port(), "") << c.what;
        EXPECT_TRUE(form->RecentFileList().empty()) << c.what;
        EXPECT_FALSE(form->Controls().RecentFiles->menuAction()->isVisible()) << c.what;
        EXPECT_FALSE(form->Controls().RecentFilesSeparator->isVisible()) << c.what;
        // Unfitting or wrongly typed values are dropped silently, without a message box.
        EXPECT_EQ(start.boxes.Count(), 0u) << c.what;
    }
}

TEST(FirstShow, RestoresThePortAndTheRecentFilesThatStillExist) {
    ZorStart start;
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB1");
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string b = start.Example("gear-lever.ini");
    start.StorePort("ttyUSB1");
    start.StoreZor(
        {{"RecentFile0", a}, {"RecentFile1", start.Files() + "/vanished.ini"}, {"RecentFile2", b}});
    auto form = start.Show();
    EXPECT_EQ(form->Port(), "ttyUSB1");
    // A restored port shows up in two places: as the combo box's selection and as the one checked
    // entry of the port menu.
    EXPECT_EQ(zor_test::Selected(*form->Controls().PortComboBox), "ttyUSB1");
    EXPECT_EQ(zor_test::CheckedItems(*form->Controls().COMport),
              std::vector<std::string>{"ttyUSB1"});
    EXPECT_EQ(form->RecentFileList(), (std::vector<std::string>{a, b}));
    EXPECT_TRUE(form->Controls().RecentFiles->menuAction()->isVisible());
    // The entries are numbered from 1 with an accelerator, followed by a separator and the clear
    // item.
    EXPECT_EQ(zor_test::MenuItems(*form->Controls().RecentFiles),
              (std::vector<std::string>{"&1 " + a, "&2 " + b, "-", "&Clear recent file list"}));
}

TEST(FirstShow, AStoredPortThatIsMissingStaysTheChoiceButNothingIsChecked) {
    ZorStart start;
    start.Plug("ttyUSB0");
    start.Plug("ttyUSB7");
    start.StorePort("TTYUSB7"); // another letter case names another port
    auto form = start.Show();
    // The stored text is kept as the choice even though no plugged port matches it. Nothing is
    // selected or checked, and both Program and NewCOM stay disabled.
    EXPECT_EQ(form->Port(), "TTYUSB7");
    EXPECT_EQ(zor_test::Selected(*form->Controls().PortComboBox), "");
    EXPECT_TRUE(zor_test::CheckedItems(*form->Controls().COMport).empty());
    EXPECT_FALSE(form->Controls().Program->isEnabled());
    EXPECT_FALSE(form->Controls().NewCOM->isEnabled());
}

// Every value of a key, read back.
struct StoreView {
    std::optional<std::string> port;
    std::optional<std::uint32_t> left, top, autoUpdate;
    std::vector<std::optional<std::string>> recent;
};
// The port lives under its own key below kTorvikKey and may be missing, leaving port empty. The
// ZOR key itself must exist, which is why its Open is an expectation. Any absent value reads back
// as nothing.
StoreView ReadStore() {
    StoreView view;
    platform::RegistryKey portKey;
    if (portKey.Open(std::string(platform::kTorvikKey) + "\\ZOR")) {
        view.port = portKey.ReadString("Port", 4096);
    }
    platform::RegistryKey key;
    EXPECT_TRUE(key.Open(platform::kZorKey));
    view.left = key.ReadNumber("Left");
    view.top = key.ReadNumber("Top");
    view.autoUpdate = key.ReadNumber("AutoUpdatePort");
    // Nine slots, RecentFile0 to RecentFile8, are read so that the Close tests can check that
    // unused ones were deleted.
    for (int i = 0; i < 9; ++i) {
        view.recent.push_back(key.ReadString("RecentFile" + std::to_string(i), 4096));
    }
    return view;
}

TEST(Close, AFirstRunWritesPositionAndSwitchOnlyAndNoPort) {
    ZorStart start;
    auto form = start.Show();
    // The stored values are compared with x() and y() after the close, not with 40 and 30, so the
    // test holds wherever the move actually left the window.
    form->move(40, 30);
    form->close();
    const StoreView view = ReadStore();
    // With no port ever chosen, the close writes no Port value at all.
    EXPECT_FALSE(view.port);
    EXPECT_EQ(view.left, static_cast<std::uint32_t>(form->x()));
    EXPECT_EQ(view.top, static_cast<std::uint32_t>(form->y()));
    // Automatic update is on by default and is written as 1.
    EXPECT_EQ(view.autoUpdate, 1u);
    for (const auto& value : view.recent) {
        EXPECT_FALSE(value);
    }
}

TEST(Close, WritesThePortTheSwitchAndTheListAndDeletesTheRest) {
    ZorStart start;
    start.Plug("ttyACM0");
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string b = start.Example("road-bike-rbd.ini");
    zor_test::StoredValues old;
    // All nine slots hold the same file a before the start.
    for (int i = 0; i < 9; ++i) {
        old.push_back({"RecentFile" + std::to_string(i), a});
    }
    start.StoreZor(old);
    auto form = start.Show({b});
    // Triggering the action toggles automatic update from its default of on to off, which the
    // close writes as 0.
    form->Controls().AutoUpdate->trigger();
    // Only ttyACM0 is plugged, so the first port action chooses it.
    form->Controls().COMport->actions().front()->trigger();
    ASSERT_EQ(form->Port(), "ttyACM0");
    form->Controls().Exit->trigger();
    EXPECT_FALSE(form->isVisible());

    const StoreView view = ReadStore();
    EXPECT_EQ(view.port, "ttyACM0");
    EXPECT_EQ(view.autoUpdate, 0u);
    // The file being edited is left at the close: it heads the list.
    EXPECT_EQ(view.recent[0], b);
    // The nine stored copies of a collapse into one entry, and the close deletes RecentFile2 to
    // RecentFile8.
    EXPECT_EQ(view.recent[1], a);
    for (int i = 2; i < 9; ++i) {
        EXPECT_FALSE(view.recent[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(StartArguments, TheFirstFileThatOpensWinsAndTheOthersAreReported) {
    ZorStart start;
    const std::string bad = start.File("bad.ini", "[Settings]\r\nId={0}\r\n");
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string b = start.Example("road-bike-rbd.ini");
    const std::string c = start.Example("gear-lever.ini");
    // sfxcmd names c, but it is not tried, because the command line already opened a.
    test_support::ScopedEnv sfxcmd{"sfxcmd", "package.exe " + c};
    // The value of -x, which is bad, is tried as a file. It fails and is reported, then a opens
    // and stops the search, so b is neither opened nor reported.
    auto form = start.Show({"-q", "-x", bad, a, b});
    EXPECT_EQ(form->CurrentFile(), a);
    EXPECT_FALSE(form->Modified());
    ASSERT_EQ(start.boxes.Count(), 1u) << "one report, for bad.ini";
    EXPECT_EQ(start.boxes.Last().text, "Invalid configuration file!");
    EXPECT_EQ(start.boxes.Last().caption, "ZOR");
    EXPECT_TRUE(form->RecentFileList().empty()) << "opening a file does not list it";
}

TEST(StartArguments, AnOptionsValueIsTriedAsAFile) {
    ZorStart start;
    const std::string a = start.Example("road-bike-gsf.ini");
    auto form = start.Show({"-x", a});
    EXPECT_EQ(form->CurrentFile(), a);
}

TEST(StartArguments, SfxcmdIsTriedWhenTheCommandLineOpenedNothing) {
    ZorStart start;
    // The copy's name contains a space. The quotes in sfxcmd keep that path together as one
    // argument.
    const std::string c = start.Example("gear-lever.ini", "my sets.ini");
    test_support::ScopedEnv sfxcmd{"sfxcmd", "package.exe -s \"" + c + "\""};
    // The missing command-line file fails and is reported, and only then is sfxcmd tried.
    auto form = start.Show({start.Files() + "/missing.ini"});
    EXPECT_EQ(form->CurrentFile(), c);
    EXPECT_EQ(start.boxes.Count(), 1u) << "the missing file is reported";
}

TEST(StartArguments, ARelativeNameBecomesTheAbsolutePathOfTheFile) {
    ZorStart start;
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string before = platform::CurrentFolder();
    ASSERT_EQ(chdir(start.Files().c_str()), 0);
    auto form = start.Show({"road-bike-gsf.ini"});
    // The folder is restored before any expectation, so a failing check cannot leave later tests
    // in the wrong folder.
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(form->CurrentFile(), a);
}

TEST(SessionEnd, AskesAsACloseAndCancelsTheEndOnCancel) {
    ZorStart start;
    auto form = start.Show();
    // Typing into the description marks the set as modified, which makes the end of the session
    // ask whether to save.
    zor_test::TypeDescription(*form, "x");
    ASSERT_TRUE(form->Modified());
    QSignalSpy closed(form.get(), &zor::TMainForm::WindowClosed);

    // Answer sets the reply for the next message box. Cancel makes QueryEndSession refuse the end
    // and keep the window open.
    start.boxes.Answer(MessageAnswer::Cancel);
    EXPECT_FALSE(form->QueryEndSession());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(closed.count(), 0);

    // Answering No ends the session without saving. The window closes and WindowClosed is emitted
    // exactly once.
    start.boxes.Answer(MessageAnswer::No);
    EXPECT_TRUE(form->QueryEndSession());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(start.boxes.Count(), 2u) << "no second question at the close itself";
    EXPECT_TRUE(ReadStore().left) << "the close stored the settings";
}

} // namespace
