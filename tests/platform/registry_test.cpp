/*
 * Checks RegistryKey, a file-backed store of string and 32-bit number values. Each key is a text
 * .reg file with a .lock file beside it, under $XDG_CONFIG_HOME/quillon or ~/.config/quillon, and
 * its folder path is the key name lower-cased. The tests cover round trips and exact file text,
 * ASCII case folding, type mismatches, read size limits, refused writes, deletion, sub-keys,
 * escaping of names so they stay in the store, damaged or non-regular files, links, missing homes,
 * and two processes writing one key. The fixture gives each test an empty store in its own
 * temporary folder.
 */
#include "platform/registry.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using platform::RegistryKey;

// Copies the library constant into a std::string so that sub-key names can be appended after a
// backslash; kZorPort is its sub-key ZOR.
const std::string kTorvik(platform::kTorvikKey);
const std::string kZorPort = kTorvik + "\\ZOR";

// Every test gets an empty store of its own: XDG_CONFIG_HOME points into a
// fresh temporary folder (no thread runs in these tests).
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME is saved because one test changes and unsets it. config_ does not exist yet; the
        // store's folders appear only when a key is created.
        const char* home = std::getenv("HOME");
        savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        if (savedHome_) {
            setenv("HOME", savedHome_->c_str(), 1);
        }
    }

    // Every file and folder under the temporary folder, relative to it.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        // The listing is sorted so that comparisons do not depend on the order in which the folder
        // is read.
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            entries.push_back(fs::relative(entry.path(), root_).string());
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    tools::TempDir temp_;
    const fs::path root_{temp_.Path()};
    const fs::path config_{root_ / "config"};
    const fs::path store_{config_ / "quillon"};
    // A key's file sits under the store with each part of its name lower-cased, and its last part
    // plus ".reg".
    const fs::path torvikFile_{store_ / "software" / "quillon" / "torvik" / "1.0.reg"};
    std::optional<std::string> savedHome_;
};

TEST_F(RegistryTest, TextsAndNumbersComeBackAsWrittenFromTheDocumentedFile) {
    // The value holds a quote, a backslash, a tab, a control byte, a byte not valid as UTF-8, a
    // UTF-8 é, a newline and a carriage return. The file text below shows that the quote,
    // backslash, tab, newline, carriage return and control byte are escaped, while bytes from 0x80
    // upward are written raw.
    const std::string path = "/home/u/Firm \"ware\"\\v1\t\x01\xe9\xc3\xa9\nnext\r.bin";
    {
        // The writer lives in its own block, so it is gone before the reader opens the key.
        RegistryKey key;
        ASSERT_TRUE(key.Create(kTorvik));
        EXPECT_TRUE(key.WriteString("Port", "ttyUSB0"));
        EXPECT_TRUE(key.WriteString("File", path));
        EXPECT_TRUE(key.WriteString("Item", ""));
        EXPECT_TRUE(key.WriteNumber("Left", 100));
        EXPECT_TRUE(key.WriteNumber("Top", 0xFFFFFFFFu));
        EXPECT_EQ(key.FilePath(), torvikFile_.string());
    }
    RegistryKey key;
    ASSERT_TRUE(key.Open(kTorvik));
    EXPECT_EQ(key.ReadString("Port", 50), "ttyUSB0");
    EXPECT_EQ(key.ReadString("File", 260), path);
    EXPECT_EQ(key.ReadString("Item", 260), "");
    EXPECT_EQ(key.ReadNumber("Left"), 100u);
    // Numbers are stored as dword with eight upper-case hex digits, so 100 is written as 00000064.
    EXPECT_EQ(key.ReadNumber("Top"), 0xFFFFFFFFu);
    EXPECT_EQ(key.ReadString("CfgFile", 260), std::nullopt);
    EXPECT_EQ(key.ReadNumber("Right"), std::nullopt);

    // Readable by a person, and the same bytes as documented.
    EXPECT_EQ(tools::ReadFile(torvikFile_),
              "[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n"
              "\"Port\"=\"ttyUSB0\"\n"
              "\"File\"=\"/home/u/Firm \\\"ware\\\"\\\\v1\\t\\x01\xe9\xc3\xa9\\nnext\\r.bin\"\n"
              "\"Item\"=\"\"\n"
              "\"Left\"=dword:00000064\n"
              "\"Top\"=dword:FFFFFFFF\n");
}

// Value names match regardless of ASCII case. A second write under another spelling replaces the
// value but keeps the first spelling in the file. The header keeps the key name as given to
// Create, while the file name is lower-cased to zor.reg. The reader sees the writer's later
// values, so reads reflect the file rather than a copy taken at Open.
TEST_F(RegistryTest, KeyAndValueNamesIgnoreAsciiCase) {
    RegistryKey writer;
    ASSERT_TRUE(writer.Create("software\\quillon\\torvik\\1.0\\Zor"));
    ASSERT_TRUE(writer.WriteString("port", "ttyS0"));
    ASSERT_TRUE(writer.WriteString("PORT", "ttyS1")); // replaces, adds no second value

    RegistryKey reader;
    ASSERT_TRUE(reader.Open(kZorPort));
    EXPECT_EQ(reader.ReadString("Port", 50), "ttyS1");
    EXPECT_EQ(reader.ReadString("pOrT", 50), "ttyS1");
    EXPECT_EQ(reader.FilePath(), writer.FilePath());
    EXPECT_EQ(tools::ReadFile(store_ / "software/quillon/torvik/1.0/zor.reg"),
              "[software\\quillon\\torvik\\1.0\\Zor]\n\"port\"=\"ttyS1\"\n");
    // Case folding is ASCII only: the bytes of other letters are names as they are.
    ASSERT_TRUE(writer.WriteString("\xe9", "small"));
    // 0xE9 and 0xC9 differ only in the bit that ASCII case folding ignores, yet they are distinct
    // names.
    EXPECT_EQ(reader.ReadString("\xc9", 50), std::nullopt);
}

// Reading a value as the other type gives nullopt, and writing it as the other type replaces it.
TEST_F(RegistryTest, AValueOfTheOtherTypeIsNotReturned) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(platform::kZorKey));
    ASSERT_TRUE(key.WriteString("Left", "100"));
    ASSERT_TRUE(key.WriteNumber("AutoUpdatePort", 1));
    EXPECT_EQ(key.ReadNumber("Left"), std::nullopt);
    EXPECT_EQ(key.ReadString("AutoUpdatePort", 260), std::nullopt);
    // Writing the other type replaces the value.
    ASSERT_TRUE(key.WriteNumber("Left", 7));
    EXPECT_EQ(key.ReadNumber("Left"), 7u);
    EXPECT_EQ(key.ReadString("Left", 260), std::nullopt);
}

// maxBytes counts the terminating NUL, so a text is returned only when its length is below
// maxBytes. For example, 49 bytes fit in 50, but 50 do not, and nothing fits in 0.
TEST_F(RegistryTest, ATextIsReturnedOnlyWhenItFitsTheCallersSpaceWithItsNul) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kTorvik));
    const struct {
        std::size_t length;
        std::size_t maxBytes;
        bool returned;
    } cases[] = {
        {49, 50, true},   {50, 50, false},   {51, 50, false},   // Port
        {259, 260, true}, {260, 260, false}, {261, 260, false}, // File, Item, CfgFile
        {0, 1, true},     {0, 0, false},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        ASSERT_TRUE(key.WriteString("Value", text));
        const std::optional<std::string> read = key.ReadString("Value", c.maxBytes);
        EXPECT_EQ(read.has_value(), c.returned) << c.length << " in " << c.maxBytes;
        if (read) {
            EXPECT_EQ(*read, text);
        }
    }
}

// Empty names, embedded NULs in a name or value, and an oversized value are all refused, and the
// file is left byte for byte as it was. A key opened with Open is read-only, and a key never
// opened refuses writes and reads.
TEST_F(RegistryTest, WritesThatCannotBeStoredFailAndKeepTheKey) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(kTorvik));
    ASSERT_TRUE(key.WriteString("Port", "ttyS0"));
    const std::string before = tools::ReadFile(torvikFile_);
    EXPECT_FALSE(key.WriteString("", "x"));
    EXPECT_FALSE(key.WriteString("Port", std::string("tty\0S1", 6)));
    EXPECT_FALSE(key.WriteString(std::string("Po\0rt", 5), "ttyS1"));
    EXPECT_FALSE(key.WriteString("Huge", std::string(70000, 'x'))); // beyond the file's bound
    EXPECT_FALSE(key.WriteNumber("", 1));
    EXPECT_EQ(tools::ReadFile(torvikFile_), before);

    RegistryKey reader;
    ASSERT_TRUE(reader.Open(kTorvik));
    EXPECT_FALSE(reader.WriteString("Port", "ttyS1")); // opened for reading only
    EXPECT_FALSE(reader.DeleteValue("Port"));
    RegistryKey closed;
    EXPECT_FALSE(closed.WriteNumber("Left", 1));
    EXPECT_EQ(closed.ReadNumber("Left"), std::nullopt);
    EXPECT_EQ(tools::ReadFile(torvikFile_), before);
}

// DeleteValue ignores the case of the name, and deleting a value that is already gone still
// succeeds.
TEST_F(RegistryTest, DeletedValuesAreGone) {
    RegistryKey key;
    ASSERT_TRUE(key.Create(platform::kZorKey));
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(
            key.WriteString("RecentFile" + std::to_string(i), "/sets/" + std::to_string(i)));
    }
    for (int i = 6; i < 9; ++i) {
        EXPECT_TRUE(key.DeleteValue("recentfile" + std::to_string(i)));
    }
    EXPECT_TRUE(key.DeleteValue("RecentFile8")); // already gone
    EXPECT_EQ(key.ReadString("RecentFile5", 259), "/sets/5");
    EXPECT_EQ(key.ReadString("RecentFile6", 259), std::nullopt);
    EXPECT_EQ(key.ReadString("RecentFile8", 259), std::nullopt);
}

// Creating the sub-key makes the parent's folder, so the parent opens with no values until Create
// gives it its own file. The two keys keep separate values in separate files. A sibling key that
// was never created does not open.
TEST_F(RegistryTest, ASubKeyLivesBesideItsKey) {
    RegistryKey zor;
    ASSERT_TRUE(zor.Create(kZorPort));
    ASSERT_TRUE(zor.WriteString("Port", "ttyACM0"));

    // TORVIK's key exists as the folder of its sub-key, without values yet.
    RegistryKey torvik;
    ASSERT_TRUE(torvik.Open(kTorvik));
    EXPECT_EQ(torvik.ReadString("Port", 50), std::nullopt);
    ASSERT_TRUE(torvik.Create(kTorvik));
    ASSERT_TRUE(torvik.WriteString("Port", "ttyUSB1"));

    EXPECT_EQ(zor.ReadString("Port", 50), "ttyACM0");
    EXPECT_EQ(torvik.ReadString("Port", 50), "ttyUSB1");
    EXPECT_TRUE(fs::is_regular_file(torvikFile_));
    EXPECT_TRUE(fs::is_regular_file(store_ / "software/quillon/torvik/1.0/zor.reg"));
    EXPECT_FALSE(RegistryKey().Open(kTorvik + "\\Other"));
}

// A configuration's Reg value becomes the last name of TORVIK's key; what
// it holds never leads out of the store, and keys stay apart.
TEST_F(RegistryTest, ANameNeverLeadsOutOfTheStore) {
    // Each case traces the escaping of one name. For example, "/" becomes %2F, "%" becomes %25 (so
    // "a%2Fb" gives a%252fb once lower-cased), a space becomes %20, and the leading dot in "." or
    // ".." becomes %2E. A name with an empty part is refused. The dots in "x.reg" and "x.lock" are
    // escaped, so no key's file can match another key's .reg or .lock name.
    const struct {
        const char* reg;
        const char* file; // below the product key's folder; null: refused
    } cases[] = {
        {"a/b", "a%2Fb.reg"},       {"..", "%2E..reg"},
        {".", "%2E.reg"},           {"../../../../x", "%2E.%2F..%2F..%2F..%2Fx.reg"},
        {"a%2Fb", "a%252fb.reg"},   {"x.reg", "x%2Ereg.reg"},
        {"x.lock", "x%2Elock.reg"}, {"Zor ", "zor%20.reg"},
        {"\\..\\x", nullptr}, // an empty name
        {"x\\", nullptr},
    };
    const fs::path product = store_ / "software/quillon/torvik/1.0";
    for (const auto& c : cases) {
        RegistryKey key;
        const std::string path = kTorvik + "\\" + c.reg;
        if (c.file == nullptr) {
            EXPECT_FALSE(key.Create(path)) << c.reg;
            continue;
        }
        ASSERT_TRUE(key.Create(path)) << c.reg;
        ASSERT_TRUE(key.WriteString("Port", c.reg)) << c.reg;
        EXPECT_EQ(key.FilePath(), (product / c.file).string()) << c.reg;
        EXPECT_TRUE(fs::is_regular_file(product / c.file)) << c.reg;
    }
    // Each key kept its own value.
    for (const auto& c : cases) {
        RegistryKey key;
        if (c.file != nullptr) {
            ASSERT_TRUE(key.Open(kTorvik + "\\" + c.reg)) << c.reg;
            EXPECT_EQ(key.ReadString("Port", 50), c.reg);
        }
    }
    // Nothing beside the store's folder, and nothing outside the key's own
    // folders.
    for (const std::string& entry : Entries()) {
        EXPECT_TRUE(entry == "config" || entry.rfind("config/quillon", 0) == 0) << entry;
        EXPECT_TRUE(entry.find("/../") == std::string::npos) << entry;
    }
    // Nothing named x escaped to the temporary root, the quillon folder or the product folder.
    EXPECT_FALSE(fs::exists(root_ / "x"));
    EXPECT_FALSE(fs::exists(store_ / "software/quillon/x"));
    EXPECT_FALSE(fs::exists(product / "x.reg"));
}

TEST_F(RegistryTest, AKeyNameTooLongForAFileNameIsRefused) {
    RegistryKey key;
    // The length limit applies after escaping: 242 plain bytes are accepted and 243 are refused.
    // 81 slashes escape to 81 × 3 = 243 bytes and are refused too.
    EXPECT_TRUE(key.Create(kTorvik + "\\" + std::string(242, 'x')));
    EXPECT_TRUE(key.WriteString("Port", "ttyS0"));
    EXPECT_FALSE(key.Create(kTorvik + "\\" + std::string(243, 'x')));
    EXPECT_FALSE(key.Create(kTorvik + "\\" + std::string(81, '/'))); // 243 once encoded
    EXPECT_FALSE(key.Open(kTorvik + "\\" + std::string(300, 'x')));
}

// The user may keep the store's folder elsewhere and link it in.
TEST_F(RegistryTest, TheStoresFolderMayBeALink) {
    // The store's own folder may be a directory link; the write lands in the link's target.
    fs::create_directories(config_);
    fs::create_directory(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", store_);
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(kTorvik));
        ASSERT_TRUE(key.WriteString("Port", "ttyS2"));
    }
    RegistryKey key;
    ASSERT_TRUE(key.Open(kTorvik));
    EXPECT_EQ(key.ReadString("Port", 50), "ttyS2");
    EXPECT_TRUE(fs::is_regular_file(root_ / "elsewhere/software/quillon/torvik/1.0.reg"));
}

TEST_F(RegistryTest, AMissingKeyDoesNotOpenAndNothingIsCreated) {
    // A failed Open creates nothing, not even the config folder, and an empty key name never
    // opens.
    RegistryKey key;
    EXPECT_FALSE(key.Open(kTorvik));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.Open(""));
    EXPECT_TRUE(Entries().empty());

    ASSERT_TRUE(key.Create(platform::kZorKey));
    // Creating the ZOR product key makes neither the TORVIK key nor its sub-key appear.
    EXPECT_FALSE(key.Open(kTorvik));
    EXPECT_FALSE(key.Open(kZorPort));
    EXPECT_FALSE(fs::exists(store_ / "software/quillon/torvik"));
}

TEST_F(RegistryTest, WithoutAHomeThereIsNoStore) {
    // With XDG_CONFIG_HOME unset, the store goes under HOME/.config.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (root_ / "home").c_str(), 1);
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(kTorvik)); // the default place, ~/.config
        ASSERT_TRUE(key.WriteString("Port", "ttyS3"));
        EXPECT_TRUE(
            fs::is_regular_file(root_ / "home/.config/quillon/software/quillon/torvik/1.0.reg"));
    }
    // A relative XDG_CONFIG_HOME is ignored, and HOME still decides where the store is.
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(kTorvik));
        EXPECT_EQ(key.ReadString("Port", 50), "ttyS3");
    }
    unsetenv("XDG_CONFIG_HOME");
    // An unset, empty or relative HOME means there is no store, so every call fails. No folder
    // named relative appears under the working folder.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (home == nullptr) {
            unsetenv("HOME");
        } else {
            setenv("HOME", home, 1);
        }
        RegistryKey key;
        EXPECT_FALSE(key.Open(kTorvik)) << (home ? home : "unset");
        EXPECT_FALSE(key.Create(kTorvik)) << (home ? home : "unset");
        EXPECT_FALSE(key.WriteString("Port", "ttyS0"));
        EXPECT_EQ(key.ReadString("Port", 50), std::nullopt);
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(RegistryTest, ABrokenKeyFileReadsAsEmptyAndTheNextWriteRepairsIt) {
    // Repeating the line until the size passes 64 * 1024 bytes gives the oversized case.
    std::string huge = "[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n";
    while (huge.size() <= 64 * 1024) {
        huge += "\"Port\"=\"ttyS0\"\n";
    }
    // The length is taken as sizeof minus one, so the embedded NUL bytes are kept and only the
    // literal's terminator is dropped.
    static const char kBinary[] = "\x7f"
                                  "ELF\0\0\x01[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n\"Port\"=\"x\"\n";
    static const char kNulInside[] = "[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n\"Port\"=\"ttyS0\"\n\0";
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string(kBinary, sizeof kBinary - 1)},
        {"a NUL after a good start", std::string(kNulInside, sizeof kNulInside - 1)},
        {"beyond the bound", huge},
        {"another key's file", "[SOFTWARE\\QUILLON\\ZOR\\1.0]\n\"Port\"=\"ttyS0\"\n"},
        {"an INI file", "[Settings]\nPort=ttyS0\n"},
        {"no header", "\"Port\"=\"ttyS0\"\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty store, and WriteFile recreates the key's folders.
        fs::remove_all(config_);
        tools::WriteFile(torvikFile_, c.content);
        RegistryKey key;
        // A damaged file still opens but holds no values. The next write rewrites the whole file
        // with only the new value and the canonical header.
        ASSERT_TRUE(key.Open(kTorvik)) << c.what;
        EXPECT_EQ(key.ReadString("Port", 50), std::nullopt) << c.what;

        ASSERT_TRUE(key.Create(kTorvik)) << c.what;
        ASSERT_TRUE(key.WriteNumber("Left", 5)) << c.what;
        EXPECT_EQ(tools::ReadFile(torvikFile_),
                  "[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n\"Left\"=dword:00000005\n")
            << c.what;
    }
}

TEST_F(RegistryTest, LinesThatAreNoValuesAreSkipped) {
    // The header is matched regardless of case and lines end in CRLF. Lines that are not
    // well-formed values are skipped: an unquoted name, a dword with too few or non-hex digits, an
    // unterminated or badly escaped string, an escaped NUL, and text after the closing quote.
    // Among good duplicates the first Port wins, while Top's only good line gives 0x0A, which is
    // 10.
    tools::WriteFile(torvikFile_, "[software\\quillon\\torvik\\1.0]\r\n"
                                  "; a note\r\n"
                                  "\r\n"
                                  "Port=ttyS9\r\n"
                                  "\"Left\"=dword:12\r\n"
                                  "\"Top\"=dword:0000000g\r\n"
                                  "\"File\"=\"unterminated\r\n"
                                  "\"Item\"=\"bad \\q escape\"\r\n"
                                  "\"CfgFile\"=\"nul \\x00\"\r\n"
                                  "\"Port\"=\"ttyS1\" trailing\r\n"
                                  "\"Port\"=\"ttyUSB0\"\r\n"
                                  "\"PORT\"=\"ttyUSB1\"\r\n"
                                  "\"Top\"=dword:0000000A\r\n");
    RegistryKey key;
    ASSERT_TRUE(key.Open(kTorvik));
    EXPECT_EQ(key.ReadString("Port", 50), "ttyUSB0"); // the first good one
    EXPECT_EQ(key.ReadNumber("Top"), 10u);
    EXPECT_EQ(key.ReadNumber("Left"), std::nullopt);
    EXPECT_EQ(key.ReadString("File", 260), std::nullopt);
    EXPECT_EQ(key.ReadString("Item", 260), std::nullopt);
    EXPECT_EQ(key.ReadString("CfgFile", 260), std::nullopt);
}

// A pipe, a socket or a dangling link where the key's file belongs reads as
// a key without values, never blocks, and the next write puts the key's
// file in its place.
TEST_F(RegistryTest, WhatIsNoRegularFileReadsAsEmptyAndTheNextWriteReplacesIt) {
    // Each case puts a FIFO, a socket or a dangling link where the key's file belongs.
    const fs::path nowhere = root_ / "nowhere" / "file";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(torvikFile_.c_str(), 0600), 0); }},
        {"a socket", [&] { tools::MakeSocketEntry(torvikFile_); }},
        {"a dangling link", [&] { fs::create_symlink(nowhere, torvikFile_); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(config_);
        fs::create_directories(torvikFile_.parent_path());
        c.make();
        RegistryKey key;
        // With neither a regular file nor the key's folder present, Open fails.
        EXPECT_FALSE(key.Open(kTorvik)) << c.what; // it makes no key
        // A folder named like the key, as a sub-key would make, lets the key open with no values.
        ASSERT_TRUE(fs::create_directory(store_ / "software/quillon/torvik/1.0"));
        ASSERT_TRUE(key.Open(kTorvik)) << c.what;
        EXPECT_EQ(key.ReadString("Port", 50), std::nullopt) << c.what;

        ASSERT_TRUE(key.Create(kTorvik)) << c.what;
        EXPECT_EQ(key.ReadString("Port", 50), std::nullopt) << c.what;
        ASSERT_TRUE(key.WriteString("Port", "ttyS0")) << c.what;
        EXPECT_EQ(key.ReadString("Port", 50), "ttyS0") << c.what;
        // symlink_status checks the entry itself, so this shows the write replaced the entry
        // rather than writing through it. The link's target folder is never created.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(torvikFile_))) << c.what;
        EXPECT_EQ(tools::ReadFile(torvikFile_),
                  "[SOFTWARE\\QUILLON\\TORVIK\\1.0]\n\"Port\"=\"ttyS0\"\n")
            << c.what;
        EXPECT_FALSE(fs::exists(root_ / "nowhere")) << c.what;
    }
}

// A folder where the key's file belongs is left alone: the key opens as one
// without values (its sub-key folder is there) and nothing is stored in it.
TEST_F(RegistryTest, AFolderInPlaceOfTheKeysFileStaysAndNothingIsStored) {
    // A folder in place of the key's file makes Create fail. The key then stays closed, so the
    // write fails, and the folder and its content are untouched.
    fs::create_directories(torvikFile_ / "inside");
    RegistryKey key;
    EXPECT_FALSE(key.Create(kTorvik));
    EXPECT_FALSE(key.WriteString("Port", "ttyS0"));
    EXPECT_TRUE(fs::is_directory(torvikFile_ / "inside"));
    EXPECT_EQ(key.ReadString("Port", 50), std::nullopt);
}

TEST_F(RegistryTest, NoLinkLeadsAWriteOutOfTheStore) {
    const fs::path foreign = root_ / "foreign";
    tools::WriteFile(foreign / "file", "foreign");
    const fs::path folder = torvikFile_.parent_path();
    fs::create_directories(folder);

    // The key's file is a link: it reads as empty, and a write replaces the
    // link, not the file.
    fs::create_symlink(foreign / "file", torvikFile_);
    // The lock file is a link to a file that does not exist yet.
    fs::create_symlink(foreign / "created", folder / "1.0.lock");
    {
        // A key file that is a link does not open. Create succeeds, reads nothing, and a write
        // replaces the link itself. The lock file link is not followed either, so foreign/created
        // never appears and the foreign file keeps its content.
        RegistryKey key;
        EXPECT_FALSE(key.Open(kTorvik));
        ASSERT_TRUE(key.Create(kTorvik));
        EXPECT_EQ(key.ReadString("Port", 50), std::nullopt);
        ASSERT_TRUE(key.WriteString("Port", "ttyS0"));
        EXPECT_EQ(key.ReadString("Port", 50), "ttyS0");
    }
    EXPECT_FALSE(fs::is_symlink(torvikFile_));
    EXPECT_FALSE(fs::is_symlink(folder / "1.0.lock"));
    EXPECT_EQ(tools::ReadFile(foreign / "file"), "foreign");
    EXPECT_FALSE(fs::exists(foreign / "created"));

    // A folder of the key is a link: the key neither opens nor is created.
    fs::create_directory_symlink(foreign, store_ / "software/quillon/zor");
    RegistryKey zor;
    EXPECT_FALSE(zor.Create(platform::kZorKey));
    EXPECT_FALSE(zor.Open(platform::kZorKey));
    // The foreign folder still holds only its one file.
    EXPECT_EQ(std::distance(fs::directory_iterator(foreign), {}), 1);
}

// Two programs write different values to one key at the same time: each
// sees every value it wrote, and at the end the key holds all of them and
// no temporary file is left.
TEST_F(RegistryTest, TwoProcessesWritingOneKeyLoseNoValue) {
    // The key is created once in the parent, and each child then creates it again on its own.
    constexpr int kWrites = 200;
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(kZorPort));
    }
    // Each exit code names the failing step: 1 for Create, 2 for a write, and 3 for a value
    // missing after a write.
    const auto writer = [&](char who) -> int {
        RegistryKey key;
        if (!key.Create(kZorPort)) {
            return 1;
        }
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = who + std::to_string(i);
            if (!key.WriteString(name, name + "-value")) {
                return 2;
            }
            // A half-written or lost key would lose this or the first value.
            if (key.ReadString(name, 260) != name + "-value" ||
                key.ReadString(std::string(1, who) + "0", 260) != std::string(1, who) + "0-value") {
                return 3;
            }
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (const char who : {'A', 'B'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // _exit ends the child without running the exit handlers or flushing the stdio buffers
            // it copied from the test process.
            _exit(writer(who));
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // All 400 values written by the two children must be present.
    RegistryKey key;
    ASSERT_TRUE(key.Open(kZorPort));
    for (const char who : {'A', 'B'}) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = who + std::to_string(i);
            EXPECT_EQ(key.ReadString(name, 260), name + "-value");
        }
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(store_ / "software/quillon/torvik/1.0")) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    // Only the key's file and its lock remain, so no temporary file was left behind.
    EXPECT_EQ(files, (std::vector<std::string>{"zor.lock", "zor.reg"}));
}

} // namespace
