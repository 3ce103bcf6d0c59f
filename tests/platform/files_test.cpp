/*
 * Tests the file helpers against real files in a temporary folder. It covers telling regular files
 * from folders, FIFOs and devices without opening or blocking, listing a folder, comparing files
 * through links, reading modification times, emptying files, and judging write protection. Each
 * test starts from a fresh folder holding a.txt with the text content.
 */
#include "platform/files.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// temp_ is declared before dir_ so it is built first and dir_ can take its path.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { tools::WriteFile(dir_ / "a.txt", "content"); }
    tools::TempDir temp_;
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

TEST_F(FilesTest, WhatOpensForReadingIsToldWithoutBlocking) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // OpensForReading is wider than IsReadableFile: a FIFO with no writer, a folder and /dev/null
    // all open, and only a missing or empty path fails.
    EXPECT_TRUE(platform::OpensForReading((dir_ / "a.txt").string()));
    EXPECT_TRUE(platform::OpensForReading((dir_ / "fifo").string())); // without a writer
    EXPECT_TRUE(platform::OpensForReading(dir_.string()));
    EXPECT_TRUE(platform::OpensForReading("/dev/null"));
    EXPECT_FALSE(platform::OpensForReading((dir_ / "missing").string()));
    EXPECT_FALSE(platform::OpensForReading(""));
}

TEST_F(FilesTest, AFoldersEntriesAreListedByName) {
    fs::create_directory(dir_ / "sub");
    tools::WriteFile(dir_ / "sub" / "sennox.sh", "");
    tools::WriteFile(dir_ / "sub" / ".hidden", "");
    fs::create_directory(dir_ / "sub" / "inner");
    // The order is not checked, so the names are sorted first. Dot files are listed, and a missing
    // path or a plain file gives an empty list.
    std::vector<std::string> names = platform::FolderEntryNames((dir_ / "sub").string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "inner", "sennox.sh"}));
    EXPECT_TRUE(platform::FolderEntryNames((dir_ / "missing").string()).empty());
    EXPECT_TRUE(platform::FolderEntryNames((dir_ / "a.txt").string()).empty());
}

TEST_F(FilesTest, SameFileSeesThroughLinksAndSpellings) {
    const fs::path a = dir_ / "a.txt";
    fs::create_symlink(a, dir_ / "link");
    fs::create_hard_link(a, dir_ / "hard");
    tools::WriteFile(dir_ / "b.txt", "content");
    // SameFile compares the files themselves. Another spelling, a symlink and a hard link all
    // match, while a copy with equal content does not, and neither does a missing path.
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "." / "a.txt").string()));
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "link").string()));
    EXPECT_TRUE(platform::SameFile(a.string(), (dir_ / "hard").string()));
    EXPECT_FALSE(platform::SameFile(a.string(), (dir_ / "b.txt").string()));
    EXPECT_FALSE(platform::SameFile(a.string(), (dir_ / "missing").string()));
}

TEST_F(FilesTest, ModificationTime) {
    const fs::path a = dir_ / "a.txt";
    // utimensat takes the access time first and the modification time second, so the modification
    // time read back is the second entry, with half a second in nanoseconds.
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
    // A folder and a path inside a missing folder are refused, while an existing file is cut to
    // zero bytes.
    EXPECT_FALSE(platform::CreateEmptyFile(dir_.string()));
    EXPECT_FALSE(platform::CreateEmptyFile((dir_ / "no" / "x").string()));
}

// A file that no one may write is protected whoever runs the program (a
// privileged user included); a link is judged by the file it links to.
TEST_F(FilesTest, WriteProtectionFollowsTheWriteBits) {
    // Each file is named after its mode. Only modes with no write bit at all read as protected,
    // and 0200 shows that a write bit alone is enough to leave a file unprotected.
    const struct {
        const char* name;
        mode_t mode;
        bool isProtected;
    } cases[] = {
        {"rw-r--r--", 0644, false}, {"-w-------", 0200, false}, {"r--r--r--", 0444, true},
        {"r--------", 0400, true},  {"---------", 0000, true},
    };
    for (const auto& c : cases) {
        const fs::path file = dir_ / c.name;
        tools::WriteFile(file, "x");
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(platform::IsWriteProtected(file.string()), c.isProtected) << c.name;
        const fs::path link = dir_ / (std::string("link to ") + c.name);
        // The link target is relative, so it resolves inside dir_ to the file just made.
        fs::create_symlink(c.name, link);
        EXPECT_EQ(platform::IsWriteProtected(link.string()), c.isProtected) << "link to " << c.name;
    }
    fs::create_symlink("missing", dir_ / "dangling");
    EXPECT_FALSE(platform::IsWriteProtected((dir_ / "dangling").string()));
    EXPECT_FALSE(platform::IsWriteProtected((dir_ / "missing").string()));
    EXPECT_FALSE(platform::IsWriteProtected(""));
}

// The running user's own permission counts too: a file that only its owner
// may write is protected from every other user.
TEST_F(FilesTest, AFileOnlyItsOwnerMayWriteIsProtectedFromOthers) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs a privileged test run";
    }
    const fs::path file = dir_ / "a.txt";
    // The folder is opened to others so the child, acting as another user, can still stat the
    // file.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_FALSE(platform::IsWriteProtected(file.string()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct stat st {};
        // The group is changed before the user, since after dropping the user id the process may
        // no longer change its group.
        if (setegid(65534) != 0 || seteuid(65534) != 0) {
            _exit(2);
        }
        if (stat(file.c_str(), &st) != 0) {
            _exit(3);
        }
        // Exit codes carry the result to the parent: 0 means unprotected, 1 protected, 2 could not
        // switch user, 3 could not reach the file.
        _exit(platform::IsWriteProtected(file.string()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "the test folder lies where another user cannot reach it";
    }
    EXPECT_EQ(WEXITSTATUS(status), 1) << "2: could not act as another user";
}

TEST_F(FilesTest, CreateEmptyFileKeepsAWriteProtectedFile) {
    const fs::path a = dir_ / "a.txt";
    fs::create_symlink("a.txt", dir_ / "link");
    ASSERT_EQ(chmod(a.c_str(), 0444), 0);
    for (const fs::path& path : {a, dir_ / "link"}) {
        // errno is cleared first so the check sees the error CreateEmptyFile left, which must be
        // EACCES. Both the file and a link to it must keep their content.
        errno = 0;
        EXPECT_FALSE(platform::CreateEmptyFile(path.string())) << path;
        EXPECT_EQ(errno, EACCES) << path;
        EXPECT_EQ(tools::ReadFile(a), "content") << path;
    }
}

} // namespace
