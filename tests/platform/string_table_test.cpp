#include "platform/string_table.h"

#include <gtest/gtest.h>

namespace {

constexpr platform::StringTableEntry kEntries[] = {
    {1000, "first"},
    {1002, ""},
    {1001, "second"},
    {1000, "shadowed"},
};
constexpr platform::StringTable kTable{kEntries, 1003};

// Installs a table for one test and restores the previous one.
class ScopedStrings {
public:
    explicit ScopedStrings(const platform::StringTable* table)
        : previous_(platform::SetProgramStrings(table)) {}
    ~ScopedStrings() { platform::SetProgramStrings(previous_); }

private:
    const platform::StringTable* previous_;
};

TEST(StringTable, LooksUpNumbersAndGivesEmptyTextForMissingOnes) {
    struct Case {
        int id;
        const char* text;
    };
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
    ScopedStrings none(nullptr);
    EXPECT_EQ(platform::LoadStr(1000), "");
    EXPECT_EQ(platform::LanguageSuffix(), "");
    {
        ScopedStrings installed(&kTable);
        EXPECT_EQ(platform::ProgramStrings(), &kTable);
        EXPECT_EQ(platform::LoadStr(1001), "second");
        EXPECT_EQ(platform::LoadStr(4711), "");
    }
    EXPECT_EQ(platform::ProgramStrings(), nullptr);
}

TEST(StringTable, LanguageSuffixIsTheTextOfItsNumber) {
    constexpr platform::StringTableEntry entries[] = {{1005, "_2"}};
    const platform::StringTable table{entries, 1005};
    ScopedStrings installed(&table);
    EXPECT_EQ(platform::LanguageSuffix(), "_2");
}

} // namespace
