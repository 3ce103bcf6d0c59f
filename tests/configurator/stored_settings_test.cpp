// ZOR's settings in the store: what a start reads (missing values keep their
// defaults, vanished recent files drop out, a port too long for its room is
// not taken) and exactly what a close writes and deletes.
#include "configurator/stored_settings.h"
#include "platform/registry.h"
#include "tests/support/scoped_env.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every test gets empty folders and points XDG_CONFIG_HOME at config_, so the store starts empty
// and lives only for that test; members are built in declaration order, so config_ exists before
// xdg_ takes its path, and the variable is given back before the folder goes.
class StoredSettings : public ::testing::Test {
protected:
    tools::TempDir config_;
    tools::TempDir files_;
    test_support::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};

    // A failed create fails the test, naming the path, but the key is still returned.
    platform::RegistryKey Key(const std::string& path) {
        platform::RegistryKey key;
        EXPECT_TRUE(key.Create(path)) << path;
        return key;
    }
    // Returns the full path of a small settings file that exists, so that recent-file entries can
    // name a regular file.
    std::string File(const std::string& name) {
        tools::WriteFile(files_ / name, "[Settings]\r\n");
        return files_ / name;
    }
};

// With nothing stored every field keeps its default: an empty port, Left and Top zero, automatic
// port update on.
TEST_F(StoredSettings, AMissingStoreGivesTheDefaults) {
    const TZorStoredSettings s = ReadZorSettings();
    EXPECT_EQ(s.port, "");
    EXPECT_FALSE(s.left);
    EXPECT_FALSE(s.top);
    EXPECT_TRUE(s.autoUpdatePort);
    EXPECT_TRUE(s.recentFiles.empty());
}

TEST_F(StoredSettings, ReadsThePortFromTorviksKeyAndTheRestFromZors) {
    const std::string a = File("a.ini");
    const std::string c = File("c.ini");
    Key(ZorPortKey()).WriteString("Port", "ttyUSB0");
    platform::RegistryKey zor = Key(std::string(platform::kZorKey));
    // Stored as an unsigned number and read back bit for bit as the same unsigned value.
    zor.WriteNumber("Left", 0xFFFFFFF6u); // -10
    zor.WriteNumber("Top", 40);
    zor.WriteNumber("AutoUpdatePort", 0);
    zor.WriteString("RecentFile0", a);
    zor.WriteString("RecentFile1", files_ / "vanished.ini");
    zor.WriteString("RecentFile2", files_.Path()); // a folder is no file
    zor.WriteString("RecentFile3", c);
    zor.WriteString("RecentFile4", a); // listed once
    zor.WriteString("RecentFile9", a); // beyond the list's room

    const TZorStoredSettings s = ReadZorSettings();
    EXPECT_EQ(s.port, "ttyUSB0");
    EXPECT_EQ(s.left, 0xFFFFFFF6u);
    EXPECT_EQ(s.top, 40u);
    EXPECT_FALSE(s.autoUpdatePort);
    // Only a and c stay: the missing file, the folder, the repeat of a and RecentFile9 drop out,
    // and the kept ones keep their index order.
    EXPECT_EQ(s.recentFiles, (std::vector<std::string>{a, c}));
}

TEST_F(StoredSettings, AValueLongerThanItsRoomIsNotRestored) {
    // A port exactly kPortValueBytes characters long is not restored; one character fewer is.
    Key(ZorPortKey()).WriteString("Port", std::string(kPortValueBytes, 'p'));
    // The stored 7 leaves the flag true, the same as its default.
    Key(std::string(platform::kZorKey)).WriteNumber("AutoUpdatePort", 7);
    const TZorStoredSettings s = ReadZorSettings();
    EXPECT_EQ(s.port, "");
    EXPECT_TRUE(s.autoUpdatePort);

    Key(ZorPortKey()).WriteString("Port", std::string(kPortValueBytes - 1, 'p'));
    EXPECT_EQ(ReadZorSettings().port, std::string(kPortValueBytes - 1, 'p'));
}

TEST_F(StoredSettings, TheCloseWritesTheListAndDeletesTheRest) {
    platform::RegistryKey zor = Key(std::string(platform::kZorKey));
    // Nine stale entries, more than the six written below, so that the close must delete
    // RecentFile6 to RecentFile8.
    for (int i = 0; i < 9; ++i) {
        zor.WriteString("RecentFile" + std::to_string(i), "/old.ini");
    }
    zor.WriteString("Other", "kept");

    TZorStoredSettings s;
    s.autoUpdatePort = false;
    for (int i = 0; i < 6; ++i) {
        s.recentFiles.push_back("/sets/" + std::to_string(i) + ".ini");
    }
    // Left passed as -10 is stored as its 32-bit two's complement, 0xFFFFFFF6.
    WriteZorSettings(s, -10, 30);

    platform::RegistryKey read;
    ASSERT_TRUE(read.Open(platform::kZorKey));
    EXPECT_EQ(read.ReadNumber("Left"), 0xFFFFFFF6u);
    EXPECT_EQ(read.ReadNumber("Top"), 30u);
    EXPECT_EQ(read.ReadNumber("AutoUpdatePort"), 0u);
    for (int i = 0; i < 9; ++i) {
        // Read with room for 4096 bytes; an absent value reads as false.
        const auto value = read.ReadString("RecentFile" + std::to_string(i), 4096);
        if (i < 6) {
            EXPECT_EQ(value, "/sets/" + std::to_string(i) + ".ini") << i;
        } else {
            EXPECT_FALSE(value) << i;
        }
    }
    EXPECT_EQ(read.ReadString("Other", 100), "kept");
    // No port chosen: the port key is made, but holds no Port.
    platform::RegistryKey port;
    ASSERT_TRUE(port.Open(ZorPortKey()));
    EXPECT_FALSE(port.ReadString("Port", 100));
}

TEST_F(StoredSettings, AChosenPortIsWrittenUnderTorviksKey) {
    TZorStoredSettings s;
    s.port = "ttyACM1";
    WriteZorSettings(s, 0, 0);
    EXPECT_EQ(ReadZorSettings().port, "ttyACM1");
    // The store is a text file under XDG_CONFIG_HOME whose folders follow the key's path, with the
    // value as a quoted name and a quoted text.
    const std::string file = config_ / "quillon/software/quillon/torvik/1.0/zor.reg";
    EXPECT_NE(tools::ReadFile(file).find("\"Port\"=\"ttyACM1\""), std::string::npos);
}

} // namespace
