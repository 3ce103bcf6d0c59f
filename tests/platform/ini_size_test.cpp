// The INI class on large and repetitive content: its size limit, and the
// name look-ups that answer for many sections and keys.
#include "platform/ini.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::TIniFile;
using platform::TMemIniFile;

namespace {

// A parameter set padded with comment lines to exactly size bytes.
std::string PaddedIni(std::size_t size) {
    std::string text = "[Settings]\r\nId=x\r\n";
    while (text.size() + 80 < size)
        text += ";" + std::string(77, '-') + "\r\n";
    text += ";";
    text.resize(size - 2, '-');
    text += "\r\n";
    return text;
}

TEST(IniSizeTest, FilesAbove1MiBReadAsEmpty) {
    tools::TempDir temp;
    const fs::path path = fs::path(temp.Path()) / "big.ini";
    struct Case {
        std::size_t size;
        bool read;
    } cases[] = {{1024 * 1024, true}, {1024 * 1024 + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string text = PaddedIni(c.size);
        ASSERT_EQ(text.size(), c.size);
        tools::WriteFile(path, text);
        TIniFile ini(path.string());
        EXPECT_EQ(ini.ReadString("Settings", "Id", "none"), c.read ? "x" : "none");
        EXPECT_EQ(ini.SectionExists("Settings"), c.read);
    }
}

TEST(IniSizeTest, ManySectionsAndKeysKeepFileOrderAndFirstWins) {
    // Every name three times in other case: only the first of each counts.
    std::string text;
    for (int round = 0; round < 3; ++round) {
        for (int s = 0; s < 2000; ++s) {
            text += round == 1 ? "[SEC" : "[sec";
            text += std::to_string(s) + "]\n";
            for (int k = 0; k < 3; ++k)
                text += "key" + std::to_string(k) + "=" + std::to_string(round) + "\n";
            text += round == 1 ? "KEY0=late\n" : "key0=late\n";
        }
    }
    TMemIniFile ini;
    ini.SetText(text);
    const std::vector<std::string> sections = ini.ReadSections();
    ASSERT_EQ(sections.size(), 2000u);
    for (int s = 0; s < 2000; ++s)
        EXPECT_EQ(sections[static_cast<std::size_t>(s)], "sec" + std::to_string(s));
    EXPECT_EQ(ini.ReadSection("SEC1999"), (std::vector<std::string>{"key0", "key1", "key2"}));
    EXPECT_EQ(ini.ReadString("Sec1234", "KEY2", ""), "0");
    EXPECT_FALSE(ini.ValueExists("sec7", "late"));

    // A write changes the first section of the name, and reads see it.
    ASSERT_TRUE(ini.WriteString("SEC5", "key3", "new"));
    ASSERT_TRUE(ini.WriteString("sec5", "KEY1", "changed"));
    EXPECT_EQ(ini.ReadSection("sec5"), (std::vector<std::string>{"key0", "key1", "key2", "key3"}));
    EXPECT_EQ(ini.ReadString("sec5", "key1", ""), "changed");
    EXPECT_EQ(ini.ReadString("sec6", "key1", ""), "0");
    EXPECT_EQ(ini.Lines()[5 * 5 + 2], "key1=changed");
    EXPECT_EQ(ini.Lines()[5 * 5 + 5], "key3=new");

    // A copy answers on its own once the original changes.
    const TMemIniFile copy = ini;
    ini.Clear();
    EXPECT_EQ(copy.ReadString("sec5", "key3", ""), "new");
    EXPECT_EQ(copy.ReadSections().size(), 2000u);
    EXPECT_TRUE(ini.ReadSections().empty());
}

} // namespace
