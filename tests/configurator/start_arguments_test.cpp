// Which arguments ZOR tries as parameter-set files at its start: options
// skipped but not their values, the first file that opens wins, and the
// words of "sfxcmd" only when the command line opened nothing.
#include "configurator/start_arguments.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

// ArgumentFiles drops element 0 as the program and then each leading argument that starts with
// "-"; the first other argument ends the skipping, so later options are tried as files, and a
// value after an option is tried too. An empty list gives no files.
TEST(ArgumentFiles, SkipsTheProgramAndTheLeadingOptionsOnly) {
    struct Case {
        const char* what;
        List list;
        List files;
    };
    const Case cases[] = {
        {"the program alone", {"zor"}, {}},
        {"an empty list", {}, {}},
        {"two options before two files", {"zor", "-q", "-z", "a.ini", "b.ini"}, {"a.ini", "b.ini"}},
        {"an option's value is tried", {"zor", "-x", "ttyS0"}, {"ttyS0"}},
        {"an absolute path is no option", {"zor", "/home/u/bike.ini"}, {"/home/u/bike.ini"}},
        {"an option after a file is tried", {"zor", "a.ini", "-q"}, {"a.ini", "-q"}},
        {"options only", {"zor", "-q", "--x"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArgumentFiles(c.list), c.files) << c.what;
    }
}

// Opens the names in good, records every try.
struct Opener {
    // Names for which the open succeeds.
    std::set<std::string> good;
    List tried;
    // The callback captures this, so the Opener must outlive every call; it records each path
    // before answering.
    TArgumentFiles::OpenFile Fn() {
        return [this](const std::string& path) {
            tried.push_back(path);
            return good.count(path) != 0;
        };
    }
};

// StartArgumentLists yields the command line first and then, as the cases show, the words of
// sfxcmd, whose first word takes the program's place; one TArgumentFiles receives both lists, so a
// file opened from the first keeps the second from being tried. Quotes in sfxcmd keep spaces and
// tabs inside one word.
TEST(StartArguments, TheCommandLineThenSfxcmdAreTriedUntilAFileOpens) {
    struct Case {
        const char* what;
        List argv;
        std::optional<std::string> sfxcmd;
        std::set<std::string> good;
        List tried;
        bool opened;
    };
    const Case cases[] = {
        {"the first good file wins",
         {"/opt/zor/zor", "-q", "bad.ini", "a.ini", "b.ini"},
         std::nullopt,
         {"a.ini", "b.ini"},
         {"bad.ini", "a.ini"},
         true},
        {"a file from the command line keeps sfxcmd out",
         {"zor", "a.ini"},
         "pkg.exe c.ini",
         {"a.ini", "c.ini"},
         {"a.ini"},
         true},
        {"sfxcmd after a command line that opened nothing",
         {"zor", "bad.ini"},
         "pkg.exe \"/home/u/my sets/c.ini\"\td.ini",
         {"/home/u/my sets/c.ini"},
         {"bad.ini", "/home/u/my sets/c.ini"},
         true},
        {"a tab inside quotes stays in the word",
         {"zor"},
         "pkg.exe -s \"a\tb.ini\"",
         {},
         {"a\tb.ini"},
         false},
        {"empty arguments are left out",
         {"zor", "", "-q", "", "a.ini"},
         std::nullopt,
         {},
         {"a.ini"},
         false},
        {"nothing to try", {"zor"}, "", {}, {}, false},
    };
    // Empty arguments are neither tried nor end the leading options: "-q" after "" is still
    // skipped.
    for (const Case& c : cases) {
        // A fresh Opener and TArgumentFiles per case, since an opened file stops every later call.
        Opener opener{c.good, {}};
        TArgumentFiles files;
        for (const auto& list : StartArgumentLists(c.argv, c.sfxcmd)) {
            files.OpenFromArguments(list, opener.Fn());
        }
        EXPECT_EQ(opener.tried, c.tried) << c.what;
        EXPECT_EQ(files.Opened(), c.opened) << c.what;
    }
}

// Two calls on one TArgumentFiles: after a.ini opens in the first, the second does not try b.ini,
// though it would open.
TEST(OpenFromArguments, TriesNothingOnceAFileOpenedFromTheArguments) {
    Opener opener{{"a.ini", "b.ini"}, {}};
    TArgumentFiles files;
    files.OpenFromArguments({"zor", "a.ini"}, opener.Fn());
    files.OpenFromArguments({"zor", "b.ini"}, opener.Fn());
    EXPECT_EQ(opener.tried, (List{"a.ini"}));
}

} // namespace
