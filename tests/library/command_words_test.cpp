#include "library/command_words.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, BlanksTabsAndQuotes) {
    struct Case {
        std::string text;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"pkg -x COM4", {"pkg", "-x", "COM4"}},
        {"pkg\t-qCOM4", {"pkg", "-qCOM4"}},
        {"  pkg \t\t a  ", {"pkg", "a"}},
        {"pkg \"/tmp/my set.ini\" COM7", {"pkg", "/tmp/my set.ini", "COM7"}},
        {"pkg \"\" a", {"pkg", "a"}},             // an empty pair is no word
        {"pkg \"a b\"c", {"pkg", "a b", "c"}},    // the next word begins after the quote
        {"pkg \"a b", {"pkg", "a b"}},            // an open quote runs to the end
        {"pkg a\"b c\"", {"pkg", "a\"b", "c\""}}, // a quote inside a word is a character
        {"pkg \"\"\"x\"", {"pkg", "x"}},
        {"pkg C:\\fw\\a.bin", {"pkg", "C:\\fw\\a.bin"}}, // no escapes
        {"pkg\na", {"pkg\na"}},                          // only blanks and tabs cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
    }
}

} // namespace
