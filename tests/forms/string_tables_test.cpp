/*
 * Checks the two programs' string tables. Each table answers only inside its id range and reports
 * a language-suffix id whose string is empty. A few fixed texts must read exactly as expected.
 */
#include "forms/torvik_strings.h"
#include "forms/zor_strings.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Every message of a program lies in its range, and the language suffix
// string is left out, so localised keys are read from their plain section.
TEST(StringTables, EachProgramHasItsRangeAndNoLanguageSuffix) {
    struct Case {
        const char* program;
        const platform::StringTable& table;
        int first;
        int last;
        int suffixId;
    };
    // Both ranges start at 1000, and each suffix id lies inside its range.
    const Case cases[] = {
        {"TORVIK", forms::TorvikStrings(), 1000, 1042, 1027},
        {"ZOR", forms::ZorStrings(), 1000, 1221, 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(c.table.LanguageSuffixId(), c.suffixId);
        EXPECT_EQ(c.table.LanguageSuffix(), "");
        // Loading an id just outside the range gives an empty string rather than failing.
        EXPECT_EQ(c.table.Load(c.first - 1), "");
        EXPECT_EQ(c.table.Load(c.last + 1), "");
        int present = 0;
        for (int id = c.first; id <= c.last; ++id) {
            present += c.table.Load(id).empty() ? 0 : 1;
        }
        // More than ten non-empty strings show that the range is really filled, not just bounded.
        EXPECT_GT(present, 10);
    }
}

TEST(StringTables, TorvikLeavesOutTheThirdLineOfTheShortInstruction) {
    EXPECT_EQ(forms::TorvikStrings().Load(forms::tsFixedLine2), "2. Press \"Next\" to continue");
    EXPECT_EQ(forms::TorvikStrings().Load(forms::tsFixedLine3), "");
    EXPECT_EQ(forms::TorvikStrings().Load(forms::tsPortLine1), "1. Select serial port");
}

TEST(StringTables, FormatTextsHoldExactlyOneStringArgument) {
    for (int id : {forms::tsFirmwareDeviceError, forms::tsDataDeviceError}) {
        const std::string text = forms::TorvikStrings().Load(id);
        // Both device-error ids share one text with a single %s, so a caller supplies exactly one
        // string argument.
        EXPECT_EQ(text, "Programming error (%s)!");
    }
    EXPECT_EQ(forms::ZorStrings().Load(forms::zsSaveChangesToFile), "Save changes to file \"%s\"?");
}

} // namespace
