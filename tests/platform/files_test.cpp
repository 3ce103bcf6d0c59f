#include "platform/files.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::WriteFile(dir_ / "a.txt", "content"); }
    test_support::TempDir temp_;
    const fs::path dir_{temp_.Path()};
};

TEST_F(FilesTest, OnlyRegularFilesAreReadable) {
    EXPECT_TRUE(platform::IsReadableFile((dir_ / "a.txt").string()));
    EXPECT_FALSE(platform::IsReadableFile(dir_.string()));
    EXPECT_FALSE(platform::IsReadableFile((dir_ / "missing").string()));
    EXPECT_FALSE(platform::IsReadableFile(""));
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(platform::IsReadableFile((dir_ / "fifo").string())); // and does not block
}

TEST_F(FilesTest, RegularFilesAreToldWithoutOpeningAnything) {
    fs::create_symlink(dir_ / "a.txt", dir_ / "link");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(platform::IsRegularFile((dir_ / "a.txt").string()));
    EXPECT_TRUE(platform::IsRegularFile((dir_ / "link").string()));
    EXPECT_FALSE(platform::IsRegularFile(dir_.string()));
    EXPECT_FALSE(platform::IsRegularFile((dir_ / "fifo").string()));
    EXPECT_FALSE(platform::IsRegularFile("/dev/null"));
    EXPECT_FALSE(platform::IsReadableFile("/dev/null"));
    EXPECT_FALSE(platform::IsRegularFile((dir_ / "missing").string()));
    EXPECT_FALSE(platform::IsRegularFile(""));
}

TEST_F(FilesTest, SameFileSeesThroughLinksAndSpellings) {
    const fs::path a = dir_ / "a.txt";
    fs::create_symlink(a, dir_ / "link");
    fs::create_hard_link(a, dir_ / "hard");
    test_support::WriteFile(dir_ / "b.txt", "content");
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "." / "a.txt").string()));
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "link").string()));
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "hard").string()));
    EXPECT_FALSE(platform::SameFile(a.string(), (dir_ / "b.txt").string()));
    EXPECT_FALSE(platform::SameFile(a.string(), (dir_ / "missing").string()));
}

TEST_F(FilesTest, ModificationTime) {
    const fs::path a = dir_ / "a.txt";
    timespec times[2] = {{946684860, 0}, {946684860, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    const auto t = platform::FileModifiedTime(a.string());
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->seconds, 946684860);
    EXPECT_EQ(t->nanoseconds, 500000000);
    EXPECT_FALSE(platform::FileModifiedTime((dir_ / "missing").string()).has_value());
}

TEST_F(FilesTest, CreateEmptyFileEmptiesOrCreatesButRefusesAFolder) {
    const fs::path a = dir_ / "a.txt";
    EXPECT_TRUE(platform::CreateEmptyFile(a.string()));
    EXPECT_EQ(fs::file_size(a), 0u);
    EXPECT_TRUE(platform::CreateEmptyFile((dir_ / "new").string()));
    EXPECT_TRUE(fs::exists(dir_ / "new"));
    EXPECT_FALSE(platform::CreateEmptyFile(dir_.string()));
    EXPECT_FALSE(platform::CreateEmptyFile((dir_ / "no" / "x").string()));
}

} // namespace
