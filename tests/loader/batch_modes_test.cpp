// TORVIK's batch modes through the real program, on a machine without a display.
#include "library/bootloader_files.h"
#include "loader/loader_exit_code.h"
#include "platform/process.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tools::BinDir;
using tools::MakeData;
using tools::MakeFirmware;

// Each test gets its own temporary folder dir_. SetUp fills it with firmware, data, an archive of
// two files, a file that is no bootloader file, an earlier output, and a read-only output with a
// link to it. The program is then run with that folder as its working folder.
class BatchModes : public ::testing::Test {
protected:
    void SetUp() override {
        Put("fw.bin", tools::Bytes(MakeFirmware({.name = "fw", .blocks = 3})));
        Put("fw2.bin", tools::Bytes(MakeFirmware({.name = "fw2", .blocks = 2})));
        // data.dat carries two pages and a seed and merges with fw.bin. refused.dat differs only
        // by an FValue of 0 under the same mask, and the cases below expect a merge with it to be
        // refused.
        Put("data.dat",
            tools::Bytes(MakeData({.pages = {0xFC0, 0xFC1}, .FValue = 1, .FMask = 1, .seed = 77})));
        Put("more.dat", tools::Bytes(MakeData({.pages = {0xC00}, .fill = 9})));
        Put("refused.dat", tools::Bytes(MakeData({.pages = {0xC01}, .FValue = 0, .FMask = 1})));
        // A name beginning with a dash: the cases expect it to be read as an input file when it
        // follows the mode, not as an option.
        Put("-dash.dat", tools::Bytes(MakeData({.pages = {0xD00}})));
        Put("bad.bin", "not a bootloader file");
        TBootloaderFiles two;
        two.push_back(MakeFirmware({.name = "in archive 1"}));
        two.push_back(MakeData({.pages = {0xE00}}));
        ASSERT_TRUE(two.Save(dir_ / "arch.bin"));
        Put("existing.bin", "old output");
        // An earlier output that its owner made read-only, and a link to it.
        Put("read-only.bin", "protected output");
        // 0444 makes the file read-only for everyone, so opening it for writing fails unless the
        // process can override permissions. readOnlyKept later checks that this mode survives.
        ASSERT_EQ(chmod((dir_ / "read-only.bin").c_str(), 0444), 0);
        // The link target is relative, so the link resolves inside dir_ wherever the folder lives.
        fs::create_symlink("read-only.bin", dir_ / "link-to-read-only.bin");
    }

    void Put(const std::string& name, const std::string& bytes) {
        tools::WriteFile(dir_ / name, bytes);
    }

    // Pairs each entry's name with its contents, so comparing two listings catches a created,
    // removed or rewritten file. A link is read through to its target's contents, and mode changes
    // are not seen.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path())) {
            names.insert(entry.path().filename().string() + ":" +
                         tools::ReadFile(entry.path().string()));
        }
        return names;
    }

    // Runs the program in the test folder without any display.
    int Run(const std::vector<std::string>& args, const std::string& program = "torvik") {
        std::vector<std::string> argv = {program};
        for (const std::string& a : args) {
            argv.push_back(a);
        }
        return RunProgram(BinDir() + "/" + program, argv);
    }

    // Runs path with a stripped environment and dir_ as the working folder, so relative file
    // arguments resolve there. A run killed by a signal fails the test, and its exit code then
    // means nothing.
    int RunProgram(const std::string& path, const std::vector<std::string>& argv) {
        std::vector<std::string> env = platform::CurrentEnvironment();
        // Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM no display is reachable. Removing
        // sfxcmd keeps a value in the test's own environment from adding command-line words to the
        // run.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "sfxcmd"}) {
            env = platform::EnvironmentWithout(env, name);
        }
        const std::string cwd = fs::current_path().string();
        // The working folder belongs to the whole process, so it is switched back right after the
        // run.
        fs::current_path(dir_.Path());
        platform::ProcessOptions options;
        options.environment = env;
        const platform::ProcessResult result = platform::RunProcess(path, argv, options);
        fs::current_path(cwd);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << "killed by signal " << result.termSignal;
        return result.exitCode;
    }

    TBootloaderFiles LoadAll(const std::string& name) {
        TBootloaderFiles files;
        EXPECT_TRUE(files.Load(dir_ / name)) << name;
        return files;
    }

    tools::TempDir dir_;
};

// Runs each command line against the same fixture folder and checks its exit code. Failing runs
// must leave the folder's names and contents untouched, and each case's output is checked where a
// check is given.
TEST_F(BatchModes, CommandLinesAndTheirExitCodes) {
    using Check = std::function<void()>;
    const Check nothing = [] {};
    auto combinedOf = [this](std::string out, std::string firmware,
                             std::vector<std::uint32_t> pages) {
        // [=, this] copies out, firmware and pages into the check, since the check runs after
        // combinedOf has returned.
        return [=, this] {
            std::string bytes = tools::ReadFile(dir_ / out);
            ASSERT_GE(bytes.size(), 4u);
            TBootloaderFiles files = LoadAll(out);
            ASSERT_EQ(files.size(), 1u) << "one plain file, no archive";
            const TBootloaderFile& file = files.front();
            EXPECT_EQ(file.FirmwareName(), firmware);
            // Blocks after the first must carry the data pages in ascending order, whatever the
            // input order. For example, data.dat before more.dat still yields 0xC00, 0xFC0, 0xFC1.
            // Block 0 is not checked.
            ASSERT_EQ(file.DataBlocks.size(), pages.size() + 1);
            for (std::size_t i = 0; i < pages.size(); ++i) {
                EXPECT_EQ(file.DataBlocks[i + 1].page, pages[i]);
            }
        };
    };
    auto archiveOf = [this](std::string out, std::size_t count) {
        return [=, this] {
            const std::string bytes = tools::ReadFile(dir_ / out);
            ASSERT_GE(bytes.size(), 4u);
            // Only bytes 0 and 3 are checked, then the loaded count. arch.bin counts two, so
            // arch.bin, arch.bin and fw.bin give 2 + 2 + 1 = 5.
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xE8);
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[3]), 0x12); // archive magic
            EXPECT_EQ(LoadAll(out).size(), count);
        };
    };
    // After a refused write the link must still be a link and its target still mode 0444. So the
    // output was neither replaced by a new file nor made writable; the listing comparison covers
    // its contents.
    const Check readOnlyKept = [this] {
        struct stat st {};
        ASSERT_EQ(lstat((dir_ / "link-to-read-only.bin").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(stat((dir_ / "read-only.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    };
    const struct {
        std::vector<std::string> args;
        TLoaderExitCode code;
        bool changesFolder; // false: nothing is created or changed
        Check check;
    } cases[] = {
        {{"--merge", "fw.bin", "data.dat", "out.bin"},
         kExitWritten,
         true,
         combinedOf("out.bin", "fw", {0xFC0, 0xFC1})},
        {{"-merge", "data.dat", "more.dat", "fw.bin", "out.bin"},
         kExitWritten,
         true,
         combinedOf("out.bin", "fw", {0xC00, 0xFC0, 0xFC1})},
        {{"--merge", "fw.bin", "-dash.dat", "out.bin"},
         kExitWritten,
         true,
         combinedOf("out.bin", "fw", {0xD00})},
        {{"-z", "--merge", "fw.bin", "data.dat", "out.bin"},
         kExitWritten,
         true,
         combinedOf("out.bin", "fw", {0xFC0, 0xFC1})},
        {{"-add", "-merge", "fw.bin", "data.dat", "out.bin"},
         kExitWritten,
         true,
         combinedOf("out.bin", "fw", {0xFC0, 0xFC1})},
        {{"--merge", "fw.bin", "data.dat", "existing.bin"},
         kExitWritten,
         true,
         combinedOf("existing.bin", "fw", {0xFC0, 0xFC1})},
        {{"-add", "fw.bin", "data.dat", "all.bin"}, kExitWritten, true, archiveOf("all.bin", 2)},
        {{"--add", "arch.bin", "data.dat", "all.bin"}, kExitWritten, true, archiveOf("all.bin", 3)},
        {{"-add", "arch.bin", "arch.bin", "fw.bin", "all.bin"},
         kExitWritten,
         true,
         archiveOf("all.bin", 5)},
        // Too few file arguments: nothing is read or created.
        {{"-merge", "fw.bin", "out.bin"}, kExitTooFewFiles, false, nothing},
        {{"-add", "fw.bin", "out.bin"}, kExitTooFewFiles, false, nothing},
        {{"--merge"}, kExitTooFewFiles, false, nothing},
        // An input that does not load.
        {{"--merge", "fw.bin", "bad.bin", "data.dat", "out.bin"},
         kExitInputDoesNotLoad,
         false,
         nothing},
        {{"--merge", "missing.bin", "data.dat", "out.bin"}, kExitInputDoesNotLoad, false, nothing},
        {{"--merge", "arch.bin", "data.dat", "out.bin"}, kExitInputDoesNotLoad, false, nothing},
        {{"-add", "fw.bin", "bad.bin", "all.bin"}, kExitInputDoesNotLoad, false, nothing},
        {{"--merge", "fw.bin", "bad.bin", "existing.bin"}, kExitInputDoesNotLoad, false, nothing},
        // The merge refuses an input.
        {{"--merge", "fw.bin", "data.dat", "refused.dat", "out.bin"},
         kExitMergeRefused,
         false,
         nothing},
        {{"--merge", "fw.bin", "fw2.bin", "existing.bin"}, kExitMergeRefused, false, nothing},
        // The output cannot be written.
        {{"--merge", "fw.bin", "data.dat", "no-folder/out.bin"}, kExitWriteFailed, false, nothing},
        {{"-add", "fw.bin", "data.dat", "no-folder/all.bin"}, kExitWriteFailed, false, nothing},
        {{"--merge", "fw.bin", "data.dat", "."}, kExitWriteFailed, false, nothing},
        // A file that could not be opened for writing is not replaced.
        {{"--merge", "fw.bin", "data.dat", "read-only.bin"}, kExitWriteFailed, false, readOnlyKept},
        {{"-add", "fw.bin", "data.dat", "read-only.bin"}, kExitWriteFailed, false, readOnlyKept},
        {{"--merge", "fw.bin", "data.dat", "link-to-read-only.bin"},
         kExitWriteFailed,
         false,
         readOnlyKept},
        // No batch mode: the wizard, which without a display ends with 1.
        {{}, kExitNothingRan, false, nothing},
        {{"-q", "-x", "ttyS0"}, kExitNothingRan, false, nothing},
        {{"-Merge", "fw.bin", "data.dat", "out.bin"}, kExitNothingRan, false, nothing},
        {{"---merge", "fw.bin", "data.dat", "out.bin"}, kExitNothingRan, false, nothing},
        {{"-merges", "fw.bin", "data.dat", "out.bin"}, kExitNothingRan, false, nothing},
        {{"x", "--merge", "fw.bin", "data.dat", "out.bin"}, kExitNothingRan, false, nothing},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += " " + a;
        }
        SCOPED_TRACE("torvik" + line);
        // The outputs are reset before each case so that a check never passes on a file an earlier
        // case wrote. existing.bin again holds the text that the cases overwriting it start from.
        fs::remove(dir_ / "out.bin");
        fs::remove(dir_ / "all.bin");
        Put("existing.bin", "old output");
        const std::set<std::string> before = Listing();
        EXPECT_EQ(Run(c.args), c.code);
        // Successful cases create or overwrite files, so only the other cases are compared.
        if (!c.changesFolder) {
            EXPECT_EQ(Listing(), before) << "files were created or changed";
        }
        c.check();
    }
}

TEST_F(BatchModes, CopyUnderTheNameTorvikBinWorksAlike) {
    struct stat st {};
    const std::string copy = BinDir() + "/torvik.bin";
    // lstat rather than stat, so a symbolic link would be reported as one. argv[0] is also
    // torvik.bin, so the run shows that the program accepts that entry name.
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "a copy, not a link";
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(Run({"--merge", "fw.bin", "data.dat", "out.bin"}, "torvik.bin"), kExitWritten);
    EXPECT_EQ(LoadAll("out.bin").size(), 1u);
}

// A disk that fills while the output is written (here: a file-size limit of
// 512 bytes for the program, with its signal ignored so that the write
// fails): exit code 5, the earlier output is kept whole and no partly
// written file is left behind.
TEST_F(BatchModes, OutputThatCannotBeWrittenWholeKeepsTheEarlierOne) {
    const std::vector<std::vector<std::string>> lines = {
        {"--merge", "fw.bin", "data.dat", "existing.bin"},
        {"-add", "fw.bin", "data.dat", "existing.bin"},
    };
    for (const auto& args : lines) {
        SCOPED_TRACE(args.front());
        Put("existing.bin", "old output");
        const std::set<std::string> before = Listing();
        // ulimit -f 1 caps files that the shell's children write at one block. trap '' XFSZ
        // ignores the size signal, so the write returns an error instead of killing the process.
        // exec replaces the shell, so the exit code is the program's own. After the -c script, the
        // next entry becomes $0 and the batch arguments become $@.
        std::vector<std::string> shell = {"/bin/sh", "-c",
                                          "ulimit -f 1 && trap '' XFSZ && exec \"$0\" \"$@\"",
                                          BinDir() + "/torvik"};
        shell.insert(shell.end(), args.begin(), args.end());
        EXPECT_EQ(RunProgram("/bin/sh", shell), kExitWriteFailed);
        EXPECT_EQ(Listing(), before) << "files were created or changed";
    }
}

// An output whose name is as long as the folder takes is written and
// replaced like any other (the temporary file beside it never needs a
// longer name).
TEST_F(BatchModes, OutputsWithTheLongestNamesAreWritten) {
    // The longest file name this folder allows; a limit above 20 keeps limit - 5 - 4 positive.
    // With a limit of 255 the names are 246 and 251 o's plus .bin, that is 250 and 255 characters.
    const long limit = pathconf(dir_.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    for (const std::size_t length :
         {static_cast<std::size_t>(limit) - 5, static_cast<std::size_t>(limit)}) {
        const std::string out = std::string(length - 4, 'o') + ".bin";
        for (const char* mode : {"--merge", "--add"}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(length));
            EXPECT_EQ(Run({mode, "fw.bin", "data.dat", out}), kExitWritten);
            // The second run meets an existing output of that length and must replace it. --merge
            // and --add share the name, so the --add runs also replace the merge's output.
            EXPECT_EQ(Run({mode, "fw.bin", "data.dat", out}), kExitWritten) << "replaced";
            EXPECT_FALSE(LoadAll(out).empty());
        }
        const std::size_t entries = Listing().size();
        fs::remove(dir_ / out);
        EXPECT_EQ(Listing().size(), entries - 1) << "no temporary file is left";
    }
}

TEST_F(BatchModes, ScrambledDataKeepsItsFieldsThroughAMerge) {
    ASSERT_EQ(Run({"--merge", "fw.bin", "data.dat", "out.bin"}), kExitWritten);
    TBootloaderFile original;
    ASSERT_TRUE(original.Load(dir_ / "data.dat"));
    TBootloaderFile merged;
    ASSERT_TRUE(merged.Load(dir_ / "out.bin"));
    // The seed must not be zero, and bytes 16 through 263 of the merged data header must equal
    // data.dat's. The first 16 bytes are not compared.
    EXPECT_NE(merged.DataHeader.Seed(), 0u);
    EXPECT_EQ(0, std::memcmp(merged.DataHeader.bytes + 16, original.DataHeader.bytes + 16, 248));
}

} // namespace
