// The recent-file rules: nine entries at most, most recent first, no
// duplicates, paths compared byte for byte and kept absolute, and menu
// captions that show "&" as written.
#include "configurator/recent_file_list.h"
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

TEST(AddRecentFile, KeepsTheNineMostRecentNewestFirst) {
    List list;
    // Ten distinct paths each count as a change; the tenth insertion pushes out the oldest, 0.ini,
    // leaving 9 down to 1.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(AddRecentFile(list, "/sets/" + std::to_string(i) + ".ini"));
    }
    const List expected = {"/sets/9.ini", "/sets/8.ini", "/sets/7.ini",
                           "/sets/6.ini", "/sets/5.ini", "/sets/4.ini",
                           "/sets/3.ini", "/sets/2.ini", "/sets/1.ini"};
    EXPECT_EQ(list, expected);
}

TEST(AddRecentFile, MovesAnEqualEntryAndTellsLetterCaseApart) {
    struct Case {
        const char* what;
        List before;
        std::string path;
        bool changed;
        List after;
    };
    // A path already at the front, one that folds to it, or an empty path returns false and leaves
    // the list as it was.
    const Case cases[] = {
        {"into an empty list", {}, "/a.ini", true, {"/a.ini"}},
        {"the first entry again", {"/a.ini", "/b.ini"}, "/a.ini", false, {"/a.ini", "/b.ini"}},
        {"a later entry moves to the front",
         {"/a.ini", "/b.ini", "/c.ini"},
         "/c.ini",
         true,
         {"/c.ini", "/a.ini", "/b.ini"}},
        {"another letter case is another file",
         {"/a.ini", "/b.ini"},
         "/A.ini",
         true,
         {"/A.ini", "/a.ini", "/b.ini"}},
        {"a spelling with dots is folded",
         {"/sets/a.ini"},
         "/sets/./x/../a.ini",
         false,
         {"/sets/a.ini"}},
        {"an empty path is no file", {"/a.ini"}, "", false, {"/a.ini"}},
    };
    for (const Case& c : cases) {
        // Each case starts from its own copy of before, so the cases do not affect each other.
        List list = c.before;
        EXPECT_EQ(AddRecentFile(list, c.path), c.changed) << c.what;
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(AddRecentFile, StoresARelativeNameAsAnAbsolutePath) {
    List list;
    AddRecentFile(list, "bike.ini");
    ASSERT_EQ(list.size(), 1u);
    // The relative name is joined to the current folder before it is stored.
    EXPECT_EQ(list[0], platform::JoinPath(platform::CurrentFolder(), "bike.ini"));
}

TEST(AddRecentFile, LeavesOutAPathTheStoreCannotHoldWhole) {
    // 258 bytes and the NUL fill the store's room exactly.
    const std::string fits = "/" + std::string(kRecentFileValueBytes - 2, 'f');
    // One byte over the store's room: it is refused and the list is unchanged, while the path that
    // fits goes to the front.
    const std::string tooLong = fits + "g";
    List list = {"/a.ini"};
    EXPECT_FALSE(AddRecentFile(list, tooLong));
    EXPECT_EQ(list, (List{"/a.ini"}));
    EXPECT_TRUE(AddRecentFile(list, fits));
    EXPECT_EQ(list, (List{fits, "/a.ini"}));
}

TEST(RecentFileCaption, NumbersTheItemAndDoublesEveryAmpersand) {
    EXPECT_EQ(RecentFileCaption(1, "/sets/bike.ini"), "&1 /sets/bike.ini");
    // Each & in the path is doubled, so a&&b becomes a&&&&b; only the leading &9 stays single.
    EXPECT_EQ(RecentFileCaption(9, "/R&D/a&&b.ini"), "&9 /R&&D/a&&&&b.ini");
}

} // namespace
