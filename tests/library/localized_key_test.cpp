/*
 * Tests ReadLocalizedKey, which reads a key from an INI section and, while the suffix table below
 * is in force, looks in the section named with that suffix first. Each test writes INI text to a
 * temporary folder through the fixture and sets the program strings for its own scope with
 * ScopedProgramStrings. The values it reads are then compared with what each rule allows, key by
 * key.
 */
#include "forms/torvik_strings.h"
#include "forms/zor_strings.h"
#include "library/localized_key.h"
#include "platform/string_table.h"
#include "tests/support/scoped_strings.h"
#include "tools/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using test_support::ScopedProgramStrings;

// The table's only entry holds the suffix "_2", so with it in force a lookup in "Settings" also
// reads "Settings_2".
constexpr platform::StringTableEntry kSuffixEntries[] = {{1027, "_2"}};
constexpr platform::StringTable kSuffixTable{kSuffixEntries, 1027};

class LocalizedKey : public ::testing::Test {
protected:
    // The text is written in binary so its CRLF line ends reach the file unchanged. Every call
    // overwrites the same torvik.ini in the fixture's folder before the TIniFile is built from
    // that path.
    platform::TIniFile Ini(const std::string& text) {
        const std::string path = dir_ / "torvik.ini";
        std::ofstream(path, std::ios::binary) << text;
        return platform::TIniFile(path);
    }

private:
    tools::TempDir dir_;
};

// Empty and Empty2 are present with no value, so an empty value must be returned as it is and not
// be replaced by the default.
const char kIni[] = "[Settings]\r\n"
                    "Caption=Plain caption\r\n"
                    "Port=ttyS0\r\n"
                    "Empty=\r\n"
                    "[Settings_2]\r\n"
                    "Port=ttyUSB1\r\n"
                    "Only2=suffixed\r\n"
                    "Empty2=\r\n"
                    "[settings_2]\r\n"
                    "Caption=second section of the name is not read\r\n";

TEST_F(LocalizedKey, WithASuffixTheSuffixedSectionWinsKeyByKey) {
    ScopedProgramStrings strings(&kSuffixTable);
    const platform::TIniFile ini = Ini(kIni);
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Port", "ttyUSB1"},          // both sections: the suffixed one wins
        {"Only2", "suffixed"},        // only the suffixed section holds it
        {"Caption", "Plain caption"}, // only the plain section holds it
        {"Empty", ""},                // present and empty in the plain section
        {"Empty2", ""},               // present and empty in the suffixed one
        {"Missing", "<def>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLocalizedKey(ini, "Settings", c.key, "<def>"), c.expected) << c.key;
    }
    // Section names compare without case, the suffixed name too.
    EXPECT_EQ(ReadLocalizedKey(ini, "SETTINGS", "port", "<def>"), "ttyUSB1");
}

TEST_F(LocalizedKey, WithoutASuffixOnlyThePlainSectionIsRead) {
    const platform::TIniFile ini = Ini(kIni);
    for (const platform::StringTable* table :
         {&forms::TorvikStrings(), &forms::ZorStrings(),
          static_cast<const platform::StringTable*>(nullptr)}) {
        // Both forms' tables and no table at all must leave the suffixed section unread, so Only2
        // falls back to its default while Port gives the plain section's value.
        ScopedProgramStrings strings(table);
        EXPECT_EQ(ReadLocalizedKey(ini, "Settings", "Port", "<def>"), "ttyS0");
        EXPECT_EQ(ReadLocalizedKey(ini, "Settings", "Only2", "<def>"), "<def>");
        EXPECT_EQ(ReadLocalizedKey(ini, "Settings", "Missing", ""), "");
    }
}

TEST_F(LocalizedKey, MissingFileGivesTheDefault) {
    ScopedProgramStrings strings(&kSuffixTable);
    // The folder in this path does not exist, so no file is read and the default comes back even
    // with a suffix in force.
    const platform::TIniFile ini("/nonexistent/folder/torvik.ini");
    EXPECT_EQ(ReadLocalizedKey(ini, "Settings", "Caption", "Firmware Update"), "Firmware Update");
}

} // namespace
