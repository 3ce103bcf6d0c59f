/*
 * Tests platform::StringTable lookups over a constexpr entry list, together with the process-wide
 * program table that LoadStr, LanguageSuffix and ProgramStrings read. ScopedProgramStrings
 * installs a table for one scope and puts the previous one back.
 */
#include "platform/string_table.h"
#include "tests/support/scoped_strings.h"

#include <gtest/gtest.h>

namespace {

using test_support::ScopedProgramStrings;

// Entries are unsorted, and number 1000 appears twice, so lookups cannot rely on order or
// uniqueness.
constexpr platform::StringTableEntry kEntries[] = {
    {1000, "first"},
    {1002, ""},
    {1001, "second"},
    {1000, "shadowed"},
};
// 1003 is the number whose text is the language suffix; kTable has no entry 1003, so the suffix is
// empty.
constexpr platform::StringTable kTable{kEntries, 1003};

TEST(StringTable, LooksUpNumbersAndGivesEmptyTextForMissingOnes) {
    struct Case {
        int id;
        const char* text;
    };
    // Numbers with no entry, including 0 and negative ones, give empty text rather than failing.
    const Case cases[] = {
        {1000, "first"},                          // the first entry of a number wins
        {1001, "second"}, {1002, ""}, {1003, ""}, // the suffix string the table leaves out
        {999, ""},        {0, ""},    {-1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTable.Load(c.id), c.text) << c.id;
    }
    EXPECT_EQ(kTable.LanguageSuffix(), "");
}

TEST(StringTable, ProgramStringsComeFromTheInstalledTable) {
    // With no table installed, every lookup gives empty text.
    ScopedProgramStrings none(nullptr);
    EXPECT_EQ(platform::LoadStr(1000), "");
    EXPECT_EQ(platform::LanguageSuffix(), "");
    {
        ScopedProgramStrings installed(&kTable);
        EXPECT_EQ(platform::ProgramStrings(), &kTable);
        EXPECT_EQ(platform::LoadStr(1001), "second");
        EXPECT_EQ(platform::LoadStr(4711), "");
    }
    // Leaving the inner scope restores the null table that none installed.
    EXPECT_EQ(platform::ProgramStrings(), nullptr);
}

TEST(StringTable, LanguageSuffixIsTheTextOfItsNumber) {
    constexpr platform::StringTableEntry entries[] = {{1005, "_2"}};
    const platform::StringTable table{entries, 1005};
    ScopedProgramStrings installed(&table);
    EXPECT_EQ(platform::LanguageSuffix(), "_2");
}

// Texts with a placeholder come from the string table or from a configuration
// file; none of them is a printf format.
TEST(StringTable, MessageFillsInOnlyTheFirstPercentS) {
    struct Case {
        const char* text;
        const char* value;
        const char* expected;
    };
    // Only the first %s is replaced; other % sequences, a second %s and a trailing % are copied as
    // they stand, and the inserted value is not scanned again.
    const Case cases[] = {
        {"Programming error (%s)!", "Flash", "Programming error (Flash)!"},
        {"Save changes to file \"%s\"?", "a.ini", "Save changes to file \"a.ini\"?"},
        {"%s", "", ""},
        {"Error %s, again %s", "7", "Error 7, again %s"},
        {"%d%% %n %x: %s", "v", "%d%% %n %x: v"},
        {"(%s)", "%s %n", "(%s %n)"},
        {"No placeholder", "x", "No placeholder"},
        {"Ends in %", "x", "Ends in %"},
        {"", "x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ReplaceFirstPercentS(c.text, c.value), c.expected) << c.text;
    }
}

} // namespace
