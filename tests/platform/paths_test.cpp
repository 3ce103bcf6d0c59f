/*
 * Checks the platform path helpers. It covers finding a program's own path and folders, including
 * through a symlink and along PATH, and finding files beside the program. It also covers picking
 * and creating temporary files from TMPDIR, and the plain string helpers that split, join,
 * normalise and re-extend paths. PathsTest moves the process into a fresh temporary folder and
 * saves PATH and TMPDIR in SetUp, and TearDown restores all three, so a test may change the
 * working folder and those variables freely. Tests that need none of this use plain TEST.
 */
#include "platform/paths.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
protected:
    // The working folder is saved before switching to dir_. PATH and TMPDIR are copied into
    // strings because a pointer returned by getenv may not stay valid after later setenv or
    // unsetenv calls.
    void SetUp() override {
        old_ = fs::current_path();
        // From here on, relative paths in a test resolve inside the temporary folder.
        fs::current_path(dir_);
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as empty, so TearDown sets it to "" rather than removing it.
        oldPath_ = path != nullptr ? path : "";
        const char* tmp = std::getenv("TMPDIR");
        // hadTmp_ tells an unset TMPDIR from an empty one, so TearDown can restore exactly the
        // earlier state.
        hadTmp_ = tmp != nullptr;
        oldTmp_ = hadTmp_ ? tmp : "";
    }
    void TearDown() override {
        // Returns to the folder saved in SetUp, so later tests do not run from this test's
        // temporary folder.
        fs::current_path(old_);
        setenv("PATH", oldPath_.c_str(), 1);
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    // Writes a one-line shell script and gives the owner read, write and execute, so the PATH
    // search accepts it. Callers never create the parent folders first and rely on WriteFile to
    // make them.
    void MakeExecutable(const fs::path& p) {
        tools::WriteFile(p, "#!/bin/sh\n");
        fs::permissions(p, fs::perms::owner_all);
    }
    // temp_ is declared before dir_, so it is constructed first; dir_ is initialised from
    // temp_.Path() and depends on that order.
    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
    fs::path old_;
    std::string oldPath_, oldTmp_;
    bool hadTmp_ = false;
};

// No bin folder exists here, so ProgramPath resolves "./bin/../bin" lexically against the current
// folder. The expected value uses the canonical folder because that is the form the result takes.
// ProgramFolder keeps the trailing slash, and an absolute name is not resolved against the current
// folder.
TEST_F(PathsTest, ProgramPathResolvesAgainstTheCurrentFolderAndKeepsTheName) {
    const std::string here = fs::canonical(dir_).string();
    EXPECT_EQ(platform::ProgramPath("./bin/../bin/torvik.bin"), here + "/bin/torvik.bin");
    EXPECT_EQ(platform::ProgramFolder("bin/sennox"), here + "/bin/");
    EXPECT_EQ(platform::ProgramFolder("/opt/zor/sennox"), "/opt/zor/");
}

// The first PATH entry does not exist and is skipped. The working folder is "/", so the bare name
// cannot be resolved against it and is found only in the second PATH entry. The result is
// canonical with a trailing slash.
TEST_F(PathsTest, ABareProgramNameIsFoundAlongPath) {
    MakeExecutable(dir_ / "tools" / "sennox");
    setenv("PATH", ("/nonexistent:" + (dir_ / "tools").string()).c_str(), 1);
    fs::current_path("/");
    EXPECT_EQ(platform::ProgramFolder("sennox"), fs::canonical(dir_ / "tools").string() + "/");
}

TEST_F(PathsTest, FilesBesideTheProgramAreFoundBesideItsRealPathToo) {
    // A package links /usr/bin/torvik to /opt/zor/torvik.
    const fs::path here = fs::canonical(dir_);
    MakeExecutable(here / "opt" / "torvik");
    fs::create_directories(here / "usr" / "bin");
    fs::create_symlink(here / "opt" / "torvik", here / "usr" / "bin" / "torvik");
    tools::WriteFile(here / "opt" / "torvik.cfg", "");
    tools::WriteFile(here / "usr" / "bin" / "both.cfg", "");
    tools::WriteFile(here / "opt" / "both.cfg", "");
    const std::string link = (here / "usr" / "bin" / "torvik").string();
    const std::string bin = (here / "usr" / "bin").string() + "/";
    const std::string opt = (here / "opt").string() + "/";

    // Started through the link, the program has two folders: the link's own folder first, then the
    // real file's folder.
    EXPECT_EQ(platform::ProgramFolders(link.c_str()), (std::vector<std::string>{bin, opt}));
    // torvik.cfg exists only beside the real file, so the search falls through to the second
    // folder.
    EXPECT_EQ(platform::FileBesideProgram(link.c_str(), "torvik.cfg"), opt + "torvik.cfg");
    // both.cfg exists in both folders, and the link's folder wins because it comes first.
    EXPECT_EQ(platform::FileBesideProgram(link.c_str(), "both.cfg"), bin + "both.cfg");
    // A file found in neither folder still yields a path, built in the first folder.
    EXPECT_EQ(platform::FileBesideProgram(link.c_str(), "none.cfg"), bin + "none.cfg");
    // Started by its real path, the program has one folder.
    EXPECT_EQ(platform::ProgramFolders((opt + "torvik").c_str()), (std::vector<std::string>{opt}));
}

TEST_F(PathsTest, TempFolderFollowsTmpdir) {
    unsetenv("TMPDIR");
    // Both an unset and an empty TMPDIR fall back to /tmp.
    EXPECT_EQ(platform::TempFolder(), "/tmp");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::TempFolder(), "/tmp");
    setenv("TMPDIR", (dir_.string() + "/").c_str(), 1);
    // A trailing slash on TMPDIR is dropped from the result.
    EXPECT_EQ(platform::TempFolder(), dir_.string());
    // CreateTempFile makes an empty regular file in TempFolder() whose name starts with the given
    // prefix, and returns its full path.
    const std::string made = platform::CreateTempFile("TVK");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::path(made).parent_path(), dir_);
    EXPECT_EQ(fs::path(made).filename().string().substr(0, 3), "TVK");
    EXPECT_TRUE(fs::is_regular_file(made));
    EXPECT_EQ(fs::file_size(made), 0u);
    // A name with an extension, so that a program that adds one to a bare
    // name writes into this very file.
    const std::string withSuffix = platform::CreateTempFile("TVK", ".tmp");
    ASSERT_FALSE(withSuffix.empty());
    EXPECT_EQ(fs::path(withSuffix).extension(), ".tmp");
    EXPECT_EQ(fs::path(withSuffix).filename().string().substr(0, 3), "TVK");
    // Each call makes a new file, so two calls with the same prefix and suffix return different
    // names.
    EXPECT_NE(withSuffix, platform::CreateTempFile("TVK", ".tmp"));
}

// FileNamePart takes what follows the last slash and FolderPart keeps the slash. BaseName drops
// only the last extension of the file name, so "set.a.dat" gives "set.a". A dot in a folder name,
// as in "b.c", is never taken as an extension. ".profile" gives an empty base, so a leading dot
// counts as the start of an extension.
TEST(Paths, FileNameHelpers) {
    struct Case {
        std::string path, name, folder, base;
    } cases[] = {
        {"/a/b.c/set.ini", "set.ini", "/a/b.c/", "set"},
        {"/a/b.c/set", "set", "/a/b.c/", "set"},
        {"set.a.dat", "set.a.dat", "", "set.a"},
        {"dir/", "", "dir/", ""},
        {".profile", ".profile", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(platform::FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(platform::BaseName(c.path), c.base) << c.path;
    }
    std::string windows = "C:\\out\\set.dat";
    // Converts the string in place rather than returning a copy.
    platform::BackslashesToSlashes(windows);
    EXPECT_EQ(windows, "C:/out/set.dat");
    EXPECT_EQ(platform::JoinPath("/a/", "b"), "/a/b");
    // An absolute second part replaces the first entirely.
    EXPECT_EQ(platform::JoinPath("/a", "/b"), "/b");
    // Dots, doubled slashes and ".." are collapsed lexically; ".." at the root stays at the root.
    EXPECT_EQ(platform::AbsolutePath("/a/./b//../c"), "/a/c");
    EXPECT_EQ(platform::AbsolutePath("/.."), "/");
}

// Only the last extension of the file name is replaced, and an extension is added when there is
// none. A dot in a folder name is never used. For a path ending in a slash, or an empty path, the
// extension becomes the whole file name.
TEST(Paths, ChangeFileExtTouchesTheFileNameOnly) {
    struct Case {
        std::string path, ext, expected;
    } cases[] = {
        {"/opt/zor-1.2/torvik.bin", ".cfg", "/opt/zor-1.2/torvik.cfg"},
        {"/opt/zor-1.2/torvik", ".ini", "/opt/zor-1.2/torvik.ini"},
        {"/opt/zor.d/torvik.tar.gz", ".cfg", "/opt/zor.d/torvik.tar.cfg"},
        {"torvik.bin", ".cfg", "torvik.cfg"},
        {"/opt/zor.d/", ".cfg", "/opt/zor.d/.cfg"},
        {"", ".cfg", ".cfg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ChangeFileExt(c.path, c.ext), c.expected) << c.path;
    }
}

// RealPath follows the link and resolves a relative path against the working folder. It returns an
// empty string for a path that does not exist and for an empty path.
TEST_F(PathsTest, RealPathFollowsLinks) {
    MakeExecutable(dir_ / "real" / "torvik");
    fs::create_directory(dir_ / "bin");
    fs::create_symlink(dir_ / "real" / "torvik", dir_ / "bin" / "torvik");
    const std::string real = fs::canonical(dir_ / "real" / "torvik").string();
    EXPECT_EQ(platform::RealPath((dir_ / "bin" / "torvik").string()), real);
    EXPECT_EQ(platform::RealPath("bin/../real/torvik"), real);
    EXPECT_EQ(platform::RealPath((dir_ / "missing").string()), "");
    EXPECT_EQ(platform::RealPath(""), "");
}

} // namespace

// TempFolderWithin returns TMPDIR without its trailing slash only when the value is absolute and
// its length is strictly below the bound; otherwise it returns an empty string. For example, the
// 10-byte folder is accepted with a bound of 11 and refused with a bound of 10.
TEST_F(PathsTest, TempFolderWithinTakesOnlyAnAbsoluteFolderShorterThanTheBound) {
    struct Row {
        std::string tmpdir;
        std::size_t bound;
        std::string expected;
    };
    const std::string ten = "/" + std::string(9, 'a'); // 10 bytes
    const std::vector<Row> rows = {
        {"/tmp/x/", 260, "/tmp/x"},
        {"relative/tmp", 260, ""},
        {ten, 11, ten},
        {ten, 10, ""},
    };
    for (const Row& row : rows) {
        setenv("TMPDIR", row.tmpdir.c_str(), 1);
        EXPECT_EQ(platform::TempFolderWithin(row.bound), row.expected) << row.tmpdir;
    }
    unsetenv("TMPDIR");
}
