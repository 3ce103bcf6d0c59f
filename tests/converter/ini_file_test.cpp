/*
 * Exercises the INI reader through IniText, which writes each text to a temporary file and loads
 * it into an IniFile. ReadString and ReadFloat then look up a section and key. ReadString returns
 * either a pointer into the reader's own value buffer or the caller's default pointer unchanged.
 * The cases fix the parsing rules: names compared without case, trimming, the first match winning,
 * no comment syntax, and a zero byte ending the text. They also fix the loading refusals (empty,
 * missing, folder, named pipe, oversize), the reuse of one buffer by every lookup, and the bounded
 * GetProfileValue and scanning helpers beneath them.
 */
#include "converter/ini_file.h"
#include "tests/converter/ini_text.h"
#include "tests/support/within_deadline.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using converter::IniFile;
using converter_test::IniText;

// nullptr stands for "the default pointer was returned".
struct LookUp {
    const char* name;
    // text is the whole file content; as a std::string it can hold a zero byte.
    std::string text;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFile, LookUps) {
    // The zero-byte case passes length 19 so the string keeps the NUL: 10 for "[Settings]", 1 line
    // feed, 3 for "A=1", 1 NUL, 1 line feed and 3 for "B=2", which cuts off the final line feed.
    const LookUp cases[] = {
        {"trimmed key and value, CR LF", "[Settings]\r\n  gsfon  =  6000  \r\n", "Settings",
         "GsfOn", "6000"},
        {"section name in lower case", "[settings]\nGsfOn=1\n", "Settings", "GsfOn", "1"},
        {"blank inside the brackets", "[ Settings]\nGsfOn=1\n", "Settings", "GsfOn", nullptr},
        {"text after the bracket ignored", "[Settings] junk\nGsfOn=1\n", "Settings", "GsfOn", "1"},
        {"empty value is found", "[Settings]\nComment=\nMaxBreakDuration=2\n", "Settings",
         "Comment", ""},
        {"first of two lines wins", "[Settings]\nA=1\nA=2\n", "Settings", "A", "1"},
        {"second block of the same section", "[Settings]\nA=1\n[Other]\nB=3\n[Settings]\nB=2\n",
         "Settings", "B", "2"},
        {"semicolon is no comment syntax", "[Settings]\n;GsfOn=1\n", "Settings", "GsfOn", nullptr},
        {"quotes stay", "[Settings]\nTitle=\"My bike\"\n", "Settings", "Title", "\"My bike\""},
        {"key outside any section", "GsfOn=1\n[Settings]\n", "Settings", "GsfOn", nullptr},
        {"key of another section", "[Other]\nGsfOn=1\n", "Settings", "GsfOn", nullptr},
        {"prefix of a key is no match", "[Settings]\nGsfOnX=1\nGsf=2\n", "Settings", "GsfOn",
         nullptr},
        {"unclosed bracket is an ordinary line", "[Settings]\n[GsfOn=5\n", "Settings", "GsfOn",
         "5"},
        {"line without = passed over", "[Settings]\nGsfOn\nGsfOn=7\n", "Settings", "GsfOn", "7"},
        {"no final line feed", "[Settings]\nGsfOn=8", "Settings", "GsfOn", "8"},
        {"equals inside the value", "[Settings]\nA = b=c \n", "Settings", "A", "b=c"},
        {"byte above 0x7f is no white space", "[Settings]\nA=x\xA0\n", "Settings", "A", "x\xA0"},
        {"zero byte ends the text", std::string("[Settings]\nA=1\0\nB=2\n", 19), "Settings", "B",
         nullptr},
    };
    for (const LookUp& c : cases) {
        IniText file(c.text);
        // def is compared by address, so a result equal to it means the key was not found, and an
        // empty found value is still a different pointer.
        const char* def = "default";
        const char* got = file.ini.ReadString(c.section, c.key, def);
        if (c.expected == nullptr) {
            EXPECT_EQ(got, def) << c.name;
        } else {
            // ASSERT ends the test on the first case that wrongly falls back, before its content
            // is compared.
            ASSERT_NE(got, def) << c.name;
            EXPECT_STREQ(got, c.expected) << c.name;
        }
    }
}

TEST(IniFile, Numbers) {
    // ReadFloat takes a leading decimal number and ignores what follows it ("95%" gives 95,
    // "1.5e3" gives 1500). It gives 0 for "abc", "0x10" and "inf". It returns the default 42 only
    // when the key is missing or its value is empty.
    IniText file("[Settings]\n gsfon = 6000 \r\nP=95%\nW=abc\nE=\nX=1.5e3\nN=-2.5\nH=0x10\n"
                 "I=inf\nS= +7\nD=.5\nF=5.\n");
    struct Case {
        const char* key;
        double expected;
    } cases[] = {{"GsfOn", 6000}, {"P", 95}, {"W", 0}, {"E", 42}, {"Missing", 42}, {"X", 1500},
                 {"N", -2.5},     {"H", 0},  {"I", 0}, {"S", 7},  {"D", 0.5},      {"F", 5}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(file.ini.ReadFloat("Settings", c.key, 42), c.expected) << c.key;
    }
}

TEST(IniFile, AnEmptyOrUnreadableFileGivesEveryDefault) {
    // An empty file counts as not loaded, so every lookup falls back to its default, even a null
    // default pointer.
    IniText empty("");
    EXPECT_FALSE(empty.ini.Loaded());
    const char* def = "d";
    EXPECT_EQ(empty.ini.ReadString("Settings", "Id", def), def);
    EXPECT_EQ(empty.ini.ReadString("Settings", "Id", nullptr), nullptr);
    EXPECT_DOUBLE_EQ(empty.ini.ReadFloat("Settings", "Id", 3), 3);

    IniFile missing;
    missing.Load("/nonexistent/set.ini");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.ReadString("Settings", "Id", def), def);
    // A null path is accepted and leaves the reader unloaded.
    missing.Load(nullptr);
    EXPECT_FALSE(missing.Loaded());

    IniFile folder;
    // A path naming a folder is refused as well.
    folder.Load("/tmp");
    EXPECT_FALSE(folder.Loaded());
}

TEST(IniFile, APipePutInPlaceOfTheFileIsNotLoadedAndNotWaitedOn) {
    tools::TempDir dir;
    const std::string path = dir / "set.ini";
    tools::WriteFile(path, "[Settings]\nId=1\n");
    IniFile ini;
    // The first load proves the path itself is readable, so the later refusal comes from the file
    // type alone.
    ini.Load(path.c_str());
    ASSERT_TRUE(ini.Loaded());
    // The same name, now a named pipe that nobody writes to: opening it for
    // reading in the ordinary way would wait for ever.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // The lambda's result is what is checked, so the expectation holds only if the pipe load
    // returned and left the reader unloaded.
    EXPECT_FALSE(test_support::WithinDeadline([&] {
        IniFile pipe;
        pipe.Load(path.c_str());
        return pipe.Loaded();
    }));
}

TEST(IniFile, AFileAboveTheSizeCapIsNotLoaded) {
    std::string text = "[Settings]\nA=1\n";
    // The padding spaces follow the last line feed and form one line without '=', which lookups
    // pass over, so the two files differ only in size.
    text.resize(converter::kMaxIniFileSize + 1, ' ');
    IniText big(text);
    EXPECT_FALSE(big.ini.Loaded());
    // Exactly kMaxIniFileSize bytes is still accepted and parsed.
    text.resize(converter::kMaxIniFileSize);
    IniText atCap(text);
    EXPECT_TRUE(atCap.ini.Loaded());
    EXPECT_STREQ(atCap.ini.ReadString("Settings", "A", nullptr), "1");
}

TEST(IniFile, EveryLookUpOverwritesTheValueBuffer) {
    IniText file("[Settings]\nA=1\n");
    // a points into the reader's value buffer, so later lookups change what it reads.
    const char* a = file.ini.ReadString("Settings", "A", nullptr);
    ASSERT_STREQ(a, "1");
    // A missing key copies its default into the buffer...
    const char* def = "xy";
    EXPECT_EQ(file.ini.ReadString("Settings", "Missing", def), def);
    EXPECT_STREQ(a, "xy");
    // ...or empties it when the default is longer than the file.
    const std::string longDefault(100, 'z');
    // The 100-character default is still returned by pointer although it could not be copied.
    EXPECT_EQ(file.ini.ReadString("Settings", "Missing", longDefault.c_str()), longDefault.c_str());
    EXPECT_STREQ(a, "");
}

TEST(GetProfileValue, AValueTooLongForTheBufferIsPassedOver) {
    char buffer[4];
    EXPECT_TRUE(
        converter::GetProfileValue("S", "K", "d", buffer, sizeof buffer, "[S]\nK=toolong\nK=ok\n"));
    EXPECT_STREQ(buffer, "ok");
    // "dflt" needs 5 bytes with its terminator, so the fallback leaves an empty string and returns
    // false.
    EXPECT_FALSE(
        converter::GetProfileValue("S", "K", "dflt", buffer, sizeof buffer, "[S]\nK=toolong\n"));
    EXPECT_STREQ(buffer, ""); // the default does not fit either
    // A null buffer or a zero size returns false.
    EXPECT_FALSE(converter::GetProfileValue("S", "K", "d", nullptr, 4, "[S]\nK=1\n"));
    EXPECT_FALSE(converter::GetProfileValue("S", "K", "d", buffer, 0, "[S]\nK=1\n"));
}

TEST(TextScanning, Helpers) {
    // Offsets 0 to 3 are space, tab, CR and LF, 4 is 'x', 5 and 6 are spaces, 7 is the line feed
    // and 8 the terminator.
    const char* text = " \t\r\nx  \n";
    EXPECT_EQ(converter::SkipWhiteSpace(text), text + 4);
    // TrimRight gives the end just past the last non-blank, and a range of only blanks trims to
    // its start.
    EXPECT_EQ(converter::TrimRight(text + 4, text + 7), text + 5);
    EXPECT_EQ(converter::TrimRight(text, text + 4), text);
    // FindLineEnd stops on the line feed itself, or on the terminator when no line feed follows.
    EXPECT_EQ(converter::FindLineEnd(text + 4), text + 7);
    EXPECT_EQ(converter::FindLineEnd(text + 8), text + 8);
}

} // namespace
