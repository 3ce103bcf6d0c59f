// The "Recent Files" submenu as the user sees and uses it: nine files at
// most, newest first, each once; paths with "&" shown and opened as they
// are; clearing the list.
#include "configurator/main_form.h"
#include "tests/configurator/zor_start.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::MessageAnswer;
using zor_test::MenuItems;
using zor_test::OpenWithDialog;
using zor_test::ZorStart;

// Ten copies of one example, set0.ini to set9.ini, are opened in turn through the dialog; the menu
// then holds nine entries numbered &1 to &9, a separator "-" and the clear command, as the
// expected list shows.
TEST(RecentFiles, TenFilesOpenedInTurnLeaveTheNineMostRecentNewestFirst) {
    ZorStart start;
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        files.push_back(start.Example("road-bike-gsf.ini", "set" + std::to_string(i) + ".ini"));
    }
    auto form = start.Show();
    for (const std::string& file : files) {
        OpenWithDialog(start, *form, file);
    }
    // Opening the first again leaves the tenth and moves nothing else.
    OpenWithDialog(start, *form, files[0]);
    // Trace: set9, the file left, goes in front; set0 keeps its place at the end, so it is the
    // tenth entry and the one cut, leaving set9 down to set1.
    std::vector<std::string> expected = {"&1 " + files[9],         "&2 " + files[8],
                                         "&3 " + files[7],         "&4 " + files[6],
                                         "&5 " + files[5],         "&6 " + files[4],
                                         "&7 " + files[3],         "&8 " + files[2],
                                         "&9 " + files[1],         "-",
                                         "&Clear recent file list"};
    EXPECT_EQ(MenuItems(*form->Controls().RecentFiles), expected);

    // Opening a listed file keeps its entry where it is; the file left
    // comes first, and the oldest entry goes.
    OpenWithDialog(start, *form, files[5]);
    // set5 stays sixth; set0, the file left, goes in front, and set1, the oldest, is cut so the
    // list stays at nine.
    EXPECT_EQ(form->RecentFileList(),
              (std::vector<std::string>{files[0], files[9], files[8], files[7], files[6], files[5],
                                        files[4], files[3], files[2]}));
    // Leaving it puts it at the front, listed once.
    form->Controls().New->trigger();
    // New leaves set5, so it moves from sixth place to the front, its old entry goes and the count
    // stays nine.
    EXPECT_EQ(form->RecentFileList(),
              (std::vector<std::string>{files[5], files[0], files[9], files[8], files[7], files[6],
                                        files[4], files[3], files[2]}));
}

// Trace: a is open at the start; opening b lists a; opening a lists b in front of a; opening a
// while it is current still moves it in front of b.
TEST(RecentFiles, OpeningTheCurrentFileAgainPutsItAtTheFront) {
    ZorStart start;
    const std::string a = start.Example("road-bike-gsf.ini");
    const std::string b = start.Example("gear-lever.ini");
    auto form = start.Show({a});
    OpenWithDialog(start, *form, b);
    OpenWithDialog(start, *form, a);
    EXPECT_EQ(form->RecentFileList(), (std::vector<std::string>{b, a}));
    OpenWithDialog(start, *form, a);
    EXPECT_EQ(form->RecentFileList(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(form->CurrentFile(), a);
}

// Qt menu text reads "&" as a mnemonic mark, so each "&" of the path shows doubled as "&&" while
// the number keeps its single "&"; triggering the item still opens the path as written, with no
// message box.
TEST(RecentFiles, APathWithAnAmpersandShowsAndOpensAsItIs) {
    ZorStart start;
    const std::string odd = start.Example("gear-lever.ini", "R&D &sets.ini");
    const std::string other = start.Example("road-bike-gsf.ini");
    auto form = start.Show({odd});
    form->Controls().New->trigger();
    const QAction* item = form->Controls().RecentFiles->actions().front();
    EXPECT_EQ(platform::PathFromQString(item->text()), "&1 " + start.Files() + "/R&&D &&sets.ini");
    OpenWithDialog(start, *form, other);
    QAction* odds = zor_test::MenuItem(*form->Controls().RecentFiles,
                                       "&1 " + start.Files() + "/R&&D &&sets.ini");
    ASSERT_NE(odds, nullptr);
    odds->trigger();
    EXPECT_EQ(form->CurrentFile(), odd);
    EXPECT_EQ(start.boxes.Count(), 0u);
}

// Triggering the entry of a removed file raises exactly one message box, and the untitled set from
// New stays, its current file empty.
TEST(RecentFiles, AFileThatVanishedIsReportedAndTheEditorStays) {
    ZorStart start;
    const std::string gone = start.Example("gear-lever.ini");
    auto form = start.Show({gone});
    form->Controls().New->trigger();
    std::filesystem::remove(gone);
    zor_test::MenuItem(*form->Controls().RecentFiles, "&1 " + gone)->trigger();
    EXPECT_EQ(start.boxes.Count(), 1u);
    EXPECT_EQ(form->CurrentFile(), "");
}

TEST(RecentFiles, ClearingAsksAndHidesTheSubmenu) {
    ZorStart start;
    const std::string a = start.Example("gear-lever.ini");
    auto form = start.Show({a});
    form->Controls().New->trigger();
    ASSERT_TRUE(form->Controls().RecentFiles->menuAction()->isVisible());

    // Neither No nor Cancel clears: the single entry remains after each.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
        start.boxes.Answer(answer);
        zor_test::MenuItem(*form->Controls().RecentFiles, "&Clear recent file list")->trigger();
        EXPECT_EQ(form->RecentFileList().size(), 1u);
    }
    start.boxes.Answer(MessageAnswer::Yes);
    zor_test::MenuItem(*form->Controls().RecentFiles, "&Clear recent file list")->trigger();
    EXPECT_EQ(start.boxes.Last().text, "Do you really want to clear the recent files list?");
    EXPECT_TRUE(form->RecentFileList().empty());
    // With the list empty, both the submenu's own action and its separator are hidden.
    EXPECT_FALSE(form->Controls().RecentFiles->menuAction()->isVisible());
    EXPECT_FALSE(form->Controls().RecentFilesSeparator->isVisible());
}

} // namespace
