/*
 * Tests TIniFile on files written into a per-test temporary folder and TMemIniFile on text held in
 * memory. TIniFile reads by forgiving rules: names ignore case, names and values are trimmed, one
 * pair of matching quotes is removed, and the first key and first section of a name win. A write
 * rewrites the whole file with CRLF line ends, unless automatic update is off, in which case
 * UpdateFile writes it. Refused or failed writes leave both file and content unchanged.
 * TMemIniFile keeps stricter rules: no trimming, quotes kept, ']' ending the section line, and
 * text cut at a NUL.
 */
#include "platform/ini.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::TIniFile;
using platform::TMemIniFile;

namespace {

// Gives each test its own temporary folder; temp_ is declared before dir_, so it exists when dir_
// reads its path.
class IniFileTest : public ::testing::Test {
protected:
    // Writes text as the file name in the folder; its path.
    std::string Put(const std::string& text, const char* name = "a.ini") {
        // With the default name, each call overwrites the same a.ini, so each looped case starts
        // from fresh text.
        const fs::path p = dir_ / name;
        tools::WriteFile(p, text);
        return p.string();
    }
    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
};

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected; // the default is "<def>"
};

TEST_F(IniFileTest, ReadsValuesByTheProfileRules) {
    // A second section spelled in other case is never read. Only the outer pair of matching quotes
    // goes, so ""x"" keeps "x". Mismatched quotes stay as written. A key line without '=' has no
    // value, while 'K=' is an empty but present value.
    const ReadCase cases[] = {
        {"plain", "[Settings]\r\nPort=COM3\r\n", "Settings", "Port", "COM3"},
        {"section name case", "[SETTINGS]\r\nPort=COM3\r\n", "settings", "Port", "COM3"},
        {"key name case", "[Settings]\r\nPORT=COM3\r\n", "Settings", "port", "COM3"},
        {"first key wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1"},
        {"first section wins", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n", "S", "K", "<def>"},
        {"names and values trimmed", "[S]\r\n  Key \t=  some value \t\r\n", "S", "Key",
         "some value"},
        {"section line trimmed", "  [ S ]  \r\nK=v\r\n", "S", "K", "v"},
        {"double quotes removed", "[S]\r\nK=\" quoted \"\r\n", "S", "K", " quoted "},
        {"single quotes removed", "[S]\r\nK='x'\r\n", "S", "K", "x"},
        {"one pair only", "[S]\r\nK=\"\"x\"\"\r\n", "S", "K", "\"x\""},
        {"unmatched quotes kept", "[S]\r\nK=\"x'\r\n", "S", "K", "\"x'"},
        {"lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        {"LF line ends", "[S]\nA=1\nK=2\n", "S", "K", "2"},
        {"CR line ends", "[S]\rK=2\r", "S", "K", "2"},
        {"no final line end", "[S]\r\nK=2", "S", "K", "2"},
        {"empty value is present", "[S]\r\nK=\r\nL=1\r\n", "S", "K", ""},
        {"blank value is present", "[S]\r\nK=   \r\n", "S", "K", ""},
        {"key without = has no value", "[S]\r\nK\r\n", "S", "K", "<def>"},
        {"missing key", "[S]\r\nA=1\r\n", "S", "K", "<def>"},
        {"missing section", "[T]\r\nK=1\r\n", "S", "K", "<def>"},
        {"keys before a section", "K=1\r\n[S]\r\n", "S", "K", "<def>"},
        {"comment line", "[S]\r\n;K=1\r\nK=2\r\n", "S", "K", "2"},
        {"value keeps later =", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        {"byte order mark", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "1"},
        {"text after ] ignored", "[S] junk\r\nK=1\r\n", "S", "K", "1"},
        {"Latin-1 bytes", "[S]\r\nK=Gr\xFC\xDF\r\n", "S", "K", "Gr\xFC\xDF"},
    };
    for (const ReadCase& c : cases) {
        // SCOPED_TRACE names the failing case in any failure report.
        SCOPED_TRACE(c.name);
        TIniFile ini(Put(c.text));
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileOrFolderReadsAsEmpty) {
    // A missing file and a path that is a folder both give an empty profile, so reads return the
    // default.
    TIniFile missing((dir_ / "none.ini").string());
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
    EXPECT_TRUE(missing.ReadSections().empty());
    TIniFile folder(dir_.string());
    EXPECT_EQ(folder.ReadString("S", "K", "d"), "d");
}

TEST_F(IniFileTest, ListsKeysAndSectionsInFileOrderEachOnce) {
    // 'PUMP' repeats 'Pump' in other case and is skipped. 'Flag' has no '=' yet is listed. The
    // later [images] section adds nothing, so its 'Late' is unseen, and ReadSections keeps the
    // first spelling.
    TIniFile ini(Put("[Images]\r\nPump=a\r\nvalve=b\r\n; note\r\n\r\nPUMP=c\r\nFlag\r\n"
                     "[Other]\r\nX=1\r\n[images]\r\nLate=1\r\n"));
    EXPECT_EQ(ini.ReadSection("IMAGES"), (std::vector<std::string>{"Pump", "valve", "Flag"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Images", "Other"}));
    EXPECT_TRUE(ini.ValueExists("images", "FLAG"));
    EXPECT_FALSE(ini.ValueExists("images", "Late"));
    EXPECT_TRUE(ini.ReadSection("none").empty());
}

TEST_F(IniFileTest, WritesWithCrLfAddingKeysAtTheEndOfTheirSection) {
    // The LF-ended input comes back CRLF throughout, which shows that a write rewrites every line.
    const std::string path = Put("; head\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    // The new key z lands after the last key of [A], before the blank line that precedes [B].
    EXPECT_TRUE(ini.WriteString("a", "z", "3"));
    // Changing x through 'X' keeps the spelling already in the file.
    EXPECT_TRUE(ini.WriteString("A", "X", "changed"));
    // A new section is appended after a blank separator line.
    EXPECT_TRUE(ini.WriteString("C", "k", "v"));
    EXPECT_EQ(tools::ReadFile(path),
              "; head\r\n[A]\r\nx=changed\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n");
    // What was written reads back, also through a new object.
    EXPECT_EQ(ini.ReadString("A", "z", ""), "3");
    // A fresh object reads from disk, which proves the write reached the file.
    EXPECT_EQ(TIniFile(path).ReadString("C", "K", ""), "v");
}

TEST_F(IniFileTest, NewFileStartsWithItsFirstSection) {
    const std::string path = (dir_ / "new.ini").string();
    TIniFile ini(path);
    // In an empty file the first section starts the text, with no blank line before it.
    ASSERT_TRUE(ini.WriteString("Settings", "Id", "{x}"));
    ASSERT_TRUE(ini.WriteString("Settings", "Comment", ""));
    EXPECT_EQ(tools::ReadFile(path), "[Settings]\r\nId={x}\r\nComment=\r\n");
    // An empty value reads back as empty, not as the default.
    EXPECT_EQ(TIniFile(path).ReadString("Settings", "Comment", "def"), "");
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    const std::string path = Put("[S]\r\nK=1\r\n");
    TIniFile ini(path);
    // Refused: a line break in a value, '=' or brackets in a key, an empty or blank key, ']' in a
    // section name, and a NUL in a value. Each returns false without touching file or memory.
    EXPECT_FALSE(ini.WriteString("S", "K", "1\r\n[Evil]"));
    EXPECT_FALSE(ini.WriteString("S", "A=B", "1"));
    EXPECT_FALSE(ini.WriteString("S", "", "1"));
    EXPECT_FALSE(ini.WriteString("S", "  ", "1"));
    EXPECT_FALSE(ini.WriteString("S", "[T]", "1"));
    EXPECT_FALSE(ini.WriteString("S]", "K", "1"));
    EXPECT_FALSE(ini.WriteString("S", "K", std::string("a\0b", 3)));
    EXPECT_EQ(tools::ReadFile(path), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
}

TEST_F(IniFileTest, FailedWriteLeavesContentAsItWas) {
    const std::string path = Put("[S]\r\nK=1\r\n");
    TIniFile ini(path);
    // The path turns into a folder, which is never replaced.
    fs::remove(path);
    // A write to a path that is now a folder must fail, and the in-memory value stays 1.
    fs::create_directory(path);
    EXPECT_FALSE(ini.WriteString("S", "K", "2"));
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    EXPECT_TRUE(fs::is_directory(path));
    // A missing parent folder is not created.
    EXPECT_FALSE(TIniFile((dir_ / "no" / "x.ini").string()).WriteString("S", "K", "1"));
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(IniFileTest, DeferredWritesReachTheFileOnlyWithUpdateFile) {
    const std::string path = Put("[Old]\r\nK=1\r\n");
    TIniFile ini(path);
    // With automatic update off, Clear and the writes change only memory.
    ini.SetAutoUpdate(false);
    ini.Clear();
    ASSERT_TRUE(ini.WriteString("Settings", "A", "1"));
    ASSERT_TRUE(ini.WriteString("Settings", "B", "2"));
    EXPECT_EQ(tools::ReadFile(path), "[Old]\r\nK=1\r\n");
    // UpdateFile writes the whole current content, so the old section is gone.
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(tools::ReadFile(path), "[Settings]\r\nA=1\r\nB=2\r\n");
}

TEST_F(IniFileTest, AppendedLinesStandAsGivenAndReadAsAnyOther) {
    const std::string path = Put("[S]\r\nK=1\r\n");
    TIniFile ini(path);
    // Lines are stored as given, spacing included, yet read by the usual rules: '  L = 2 ' gives L
    // the value 2, and '[T]' opens a section.
    ASSERT_TRUE(ini.AppendLines({"  L = 2 ", "; note", "", "[T]", "M=3"}));
    EXPECT_EQ(tools::ReadFile(path), "[S]\r\nK=1\r\n  L = 2 \r\n; note\r\n\r\n[T]\r\nM=3\r\n");
    EXPECT_EQ(ini.ReadString("S", "L", ""), "2");
    EXPECT_EQ(ini.ReadString("T", "M", ""), "3");
    // A line break would make two lines of one: nothing is added.
    EXPECT_FALSE(ini.AppendLines({"N=4", "O=5\r\n[Evil]"}));
    EXPECT_FALSE(ini.AppendLines({"N=4\n"}));
    // The rejected batch added nothing, not even its valid first line.
    EXPECT_EQ(ini.ReadString("T", "N", "none"), "none");
    EXPECT_EQ(tools::ReadFile(path), "[S]\r\nK=1\r\n  L = 2 \r\n; note\r\n\r\n[T]\r\nM=3\r\n");
}

struct MemCase {
    const char* name;
    const char* text;
    const char* key;
    const char* expected;
};

TEST(MemIniFileTest, KeepsTheExactInMemoryRules) {
    // In memory nothing is trimmed or unquoted. A blank before the key or before '=' becomes part
    // of the name. A blank after ']' or inside the brackets makes no section. A line starting with
    // '[' but lacking ']' is a key line, so '[X=1' gives the key '[X'.
    const MemCase cases[] = {
        {"plain", "[Settings]\r\nGsfOn=6000", "GsfOn", "6000"},
        {"names without case", "[settings]\r\ngsfon=6000", "GSFON", "6000"},
        {"first key wins", "[Settings]\r\nGsfOn=9000\r\nGsfOn=6000", "GsfOn", "9000"},
        {"second section never read", "[Settings]\r\nA=1\r\n[Settings]\r\nGsfOn=1", "GsfOn",
         "<def>"},
        {"blank before = is part of the key", "[Settings]\r\nGsfOn =1", "GsfOn", "<def>"},
        {"blank before the key too", "[Settings]\r\n GsfOn=1", "GsfOn", "<def>"},
        {"blanks after = stay", "[Settings]\r\nGsfOn= 1 ", "GsfOn", " 1 "},
        {"quotes stay", "[Settings]\r\nC=\"x\"", "C", "\"x\""},
        {"empty value is present", "[Settings]\r\nComment=", "Comment", ""},
        {"] must end the line", "[Settings] \r\nGsfOn=1", "GsfOn", "<def>"},
        {"blank inside brackets", "[ Settings]\r\nGsfOn=1", "GsfOn", "<def>"},
        {"lines before the first section dropped", "GsfOn=1\r\n[Settings]", "GsfOn", "<def>"},
        {"comment line", "[Settings]\r\n;GsfOn=1\r\nGsfOn=2", "GsfOn", "2"},
        {"bracket line not ended is a key line", "[Settings]\r\n[X=1", "[X", "1"},
        {"LF and CR ends", "[Settings]\nA=1\rGsfOn=2\n", "GsfOn", "2"},
        {"text ends at NUL", "[Settings]\r\nA=1", "GsfOn", "<def>"},
    };
    for (const MemCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemIniFile ini;
        ini.SetText(c.text);
        EXPECT_EQ(ini.ReadString("Settings", c.key, "<def>"), c.expected);
    }
    // A NUL ends the text like a terminated string.
    TMemIniFile ini;
    // The length of 21 keeps the bytes after the NUL: [Settings] with its CR LF is 12 bytes, A=1
    // ends at 15, the NUL is the 16th byte, and CR LF B=2 brings the total to 21. SetText stops at
    // the NUL, so B is never seen.
    ini.SetText(std::string("[Settings]\r\nA=1\0\r\nB=2", 21));
    EXPECT_EQ(ini.ReadString("Settings", "A", ""), "1");
    EXPECT_EQ(ini.ReadString("Settings", "B", "none"), "none");
}

TEST(MemIniFileTest, SetStringsReplacesContentAndWritesStayInMemory) {
    TMemIniFile ini;
    ini.SetStrings({"[A]", "k=1"});
    // The second SetStrings replaces the first, so [A] is gone.
    ini.SetStrings({"[B]", "k=2"});
    EXPECT_EQ(ini.ReadString("A", "k", "none"), "none");
    EXPECT_EQ(ini.ReadString("B", "k", ""), "2");
    EXPECT_TRUE(ini.WriteString("B", "j", "3"));
    EXPECT_EQ(ini.ReadSection("b"), (std::vector<std::string>{"k", "j"}));
    // Without a file name, UpdateFile has nowhere to write and returns false, even though the
    // write in memory succeeded.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.FileName().empty());
}

TEST(SplitLinesTest, CutsLikeAStringList) {
    using V = std::vector<std::string>;
    // An empty text has no lines, and a final line break adds no empty line.
    EXPECT_EQ(platform::SplitLines(""), V{});
    EXPECT_EQ(platform::SplitLines("a"), V{"a"});
    EXPECT_EQ(platform::SplitLines("a\r\n"), V{"a"});
    EXPECT_EQ(platform::SplitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    // LF followed by CR counts as two breaks, giving an empty line between them; only CR LF counts
    // as one.
    EXPECT_EQ(platform::SplitLines("a\n\rb"), (V{"a", "", "b"}));
    EXPECT_EQ(platform::SplitLines("a\rb\nc"), (V{"a", "b", "c"}));
}

} // namespace
