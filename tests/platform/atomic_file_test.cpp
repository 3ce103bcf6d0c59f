#include "platform/atomic_file.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    std::size_t EntryCount() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetWhole) {
    const fs::path target = dir_ / "out.bin";
    tools::WriteFile(target, "old content that is longer");
    ASSERT_TRUE(platform::WriteFileAtomically(target, "new", 3));
    EXPECT_EQ(tools::ReadFile(target), "new");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, DiscardLeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir_ / "out.bin";
    tools::WriteFile(target, "old");
    {
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("partial", 7));
        // destroyed without Commit: an abandoned write
    }
    EXPECT_EQ(tools::ReadFile(target), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, KeepsTheModeOfAnExistingFile) {
    const fs::path target = dir_ / "out.bin";
    tools::WriteFile(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(platform::WriteFileAtomically(target, "x", 1));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
    fs::create_directory(dir_ / "real");
    tools::WriteFile(dir_ / "real" / "data.bin", "old");
    fs::create_symlink("real/data.bin", dir_ / "relative.bin");
    fs::create_symlink(dir_ / "relative.bin", dir_ / "chain.bin");
    fs::create_symlink("real/new.bin", dir_ / "dangling.bin");
    struct Case {
        const char* link;
        fs::path target;
    } cases[] = {
        {"relative.bin", dir_ / "real" / "data.bin"},
        {"chain.bin", dir_ / "real" / "data.bin"},
        {"dangling.bin", dir_ / "real" / "new.bin"},
    };
    for (const auto& c : cases) {
        const std::string content = std::string("via ") + c.link;
        ASSERT_TRUE(platform::WriteFileAtomically(dir_ / c.link, content.data(), content.size()))
            << c.link;
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link)) << c.link;
        EXPECT_EQ(tools::ReadFile(c.target), content) << c.link;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 2);

    fs::create_symlink("loop.bin", dir_ / "loop.bin");
    platform::AtomicFile loop;
    EXPECT_FALSE(loop.Open(dir_ / "loop.bin"));
}

// A store that keeps its files to its own folder replaces a link found in
// its place and never writes to what the link points at.
TEST_F(AtomicFileTest, ReplacingALinkLeavesItsTargetAlone) {
    fs::create_directory(dir_ / "foreign");
    tools::WriteFile(dir_ / "foreign" / "data.bin", "foreign");
    fs::create_symlink(dir_ / "foreign" / "data.bin", dir_ / "link.bin");
    fs::create_symlink(dir_ / "foreign" / "new.bin", dir_ / "dangling.bin");
    for (const char* link : {"link.bin", "dangling.bin"}) {
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(dir_ / link, platform::LinkPolicy::ReplaceEntry)) << link;
        ASSERT_TRUE(file.Write("own", 3)) << link;
        ASSERT_TRUE(file.Commit()) << link;
        EXPECT_FALSE(fs::is_symlink(dir_ / link)) << link;
        EXPECT_EQ(tools::ReadFile(dir_ / link), "own") << link;
    }
    EXPECT_EQ(tools::ReadFile(dir_ / "foreign" / "data.bin"), "foreign");
    EXPECT_FALSE(fs::exists(dir_ / "foreign" / "new.bin"));
    EXPECT_EQ(EntryCount(), 3u);
}

// A pipe or a socket holds no content of its own: a store that keeps its
// files to its own folder replaces it without opening it. A write that
// follows links refuses them, and a folder stays whatever the policy.
TEST_F(AtomicFileTest, ReplacingAnEntryTakesPipesAndSocketsButNoFolder) {
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    tools::MakeSocketEntry(dir_ / "socket");
    fs::create_directory(dir_ / "folder");
    for (const char* name : {"pipe", "socket"}) {
        platform::AtomicFile refused;
        EXPECT_FALSE(refused.Open(dir_ / name)) << name;
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(dir_ / name, platform::LinkPolicy::ReplaceEntry)) << name;
        ASSERT_TRUE(file.Write("own", 3)) << name;
        ASSERT_TRUE(file.Commit()) << name;
        EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << name;
        EXPECT_EQ(tools::ReadFile(dir_ / name), "own") << name;
    }
    platform::AtomicFile folder;
    EXPECT_FALSE(folder.Open(dir_ / "folder", platform::LinkPolicy::ReplaceEntry));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(EntryCount(), 3u);
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualPermissions) {
    const mode_t old = umask(022);
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "new.bin", "x", 1));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat((dir_ / "new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(AtomicFileTest, RefusesWhatItCannotReplaceAndSaysWhy) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "device-link");
    struct Case {
        fs::path target;
        int error;
    } cases[] = {
        {dir_ / "folder", EISDIR},              // a folder is never replaced
        {dir_ / "folder" / "", EISDIR},         // nor named with a trailing slash
        {dir_ / "pipe", EINVAL},                // nor a pipe that links are followed to
        {dir_ / "device-link", EINVAL},         // nor a device
        {dir_ / "missing" / "out.bin", ENOENT}, // no such folder
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        platform::AtomicFile file;
        errno = 0;
        EXPECT_FALSE(file.Open(c.target)) << c.target;
        EXPECT_EQ(errno, c.error) << c.target;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(EntryCount(), 3u);
}

// Every name the folder takes can be written and replaced, up to the
// longest; the temporary file beside it never needs a longer name.
TEST_F(AtomicFileTest, WritesNamesUpToTheFoldersLimit) {
    const long limit = pathconf(dir_.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    const auto longest = static_cast<std::size_t>(limit);
    for (const std::size_t length : {longest - 9, longest - 8, longest - 1, longest}) {
        SCOPED_TRACE(length);
        const fs::path target = dir_ / (std::string(length - 4, 'n') + ".ini");
        ASSERT_TRUE(platform::WriteFileAtomically(target, "first", 5));
        ASSERT_TRUE(platform::WriteFileAtomically(target, "second", 6)) << "replaced";
        EXPECT_EQ(tools::ReadFile(target), "second");
        EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left";
        fs::remove(target);
    }
    errno = 0;
    EXPECT_FALSE(platform::WriteFileAtomically(dir_ / std::string(longest + 1, 'n'), "x", 1));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(EntryCount(), 0u);
}

// A file that could not be opened for writing is not replaced either, also
// through a link and whoever runs the program; the save fails and leaves no
// temporary file.
TEST_F(AtomicFileTest, AWriteProtectedTargetIsKept) {
    fs::create_directory(dir_ / "real");
    const fs::path file = dir_ / "real" / "locked.bin";
    tools::WriteFile(file, "old");
    fs::create_symlink("real/locked.bin", dir_ / "link.bin");
    const struct {
        mode_t mode;
        bool replaced;
    } cases[] = {{0444, false}, {0400, false}, {0000, false}, {0644, true}, {0600, true}};
    for (const auto& c : cases) {
        for (const fs::path& target : {file, dir_ / "link.bin"}) {
            SCOPED_TRACE(testing::Message() << std::oct << c.mode << " " << target);
            tools::WriteFile(file, "old");
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
            EXPECT_EQ(platform::WriteFileAtomically(target, "new", 3), c.replaced);
            EXPECT_EQ(platform::WriteFileAtomically(
                          target, [](std::ostream& out) { return !!(out << "new"); }),
                      c.replaced);
            EXPECT_EQ(tools::ReadFile(file), c.replaced ? "new" : "old");
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode) << "the mode stays";
            EXPECT_TRUE(fs::is_symlink(dir_ / "link.bin"));
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 1)
                << "no temporary file is left";
            ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        }
    }
}

TEST_F(AtomicFileTest, FailedFlushReportsFalseAndKeepsTheTarget) {
    // /dev/full is no regular file, so the failure is simulated by a write
    // after the stream was closed behind the object's back.
    const fs::path target = dir_ / "out.bin";
    tools::WriteFile(target, "old");
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("abc", 3));
    // Make the stream fail as a full disk would.
    std::FILE* s = file.Stream();
    ASSERT_NE(s, nullptr);
    std::fputc('x', s);
    std::fflush(s);
    std::fseek(s, 0, SEEK_SET);
    char byte = 0;
    std::fread(&byte, 1, 1, s); // reading a write-only stream sets its error flag
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(tools::ReadFile(target), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

// The writer's bytes become the file only when it reports success and its
// stream took every byte; it may seek back to fill in what it learns late.
TEST_F(AtomicFileTest, WriterOutputReplacesTheTargetOnlyWhenComplete) {
    const fs::path target = dir_ / "out.bin";
    const struct {
        const char* what;
        std::function<bool(std::ostream&)> writer;
        bool ok;
        std::string content;
    } cases[] = {
        {"written", [](std::ostream& out) { return static_cast<bool>(out << "new"); }, true, "new"},
        {"written, then patched at its start",
         [](std::ostream& out) {
             out << "size?body";
             const auto end = out.tellp();
             out.seekp(0);
             out << "SIZE!";
             out.seekp(end);
             return static_cast<bool>(out);
         },
         true, "SIZE!body"},
        {"nothing written", [](std::ostream&) { return true; }, true, ""},
        {"writer reports failure",
         [](std::ostream& out) {
             out << "partial";
             return false;
         },
         false, "old"},
        {"stream failed behind the writer's back",
         [](std::ostream& out) {
             out << "partial";
             out.setstate(std::ios::badbit);
             return true;
         },
         false, "old"},
    };
    for (const auto& c : cases) {
        tools::WriteFile(target, "old");
        EXPECT_EQ(platform::WriteFileAtomically(target, c.writer), c.ok) << c.what;
        EXPECT_EQ(tools::ReadFile(target), c.content) << c.what;
        EXPECT_EQ(EntryCount(), 1u) << c.what << ": no temporary file is left";
    }
    EXPECT_FALSE(platform::WriteFileAtomically(dir_ / "missing" / "out.bin",
                                               [](std::ostream& out) { return !!(out << "x"); }));
}

} // namespace
