/*
 * Tests ConvertParameterSet, which hands a parameter set file to an external converter program and
 * loads the result file it writes into the data sections of bootloader files. The Conversion
 * fixture gives the function a TConversionServices whose three callbacks record each dialog
 * request, config-file check and converter run, and answer with choice_, accept_ and a real run of
 * the program. Each test sets up a case through settings_, then checks the return code, the
 * recorded calls, the files' sections and last_, which holds the remembered set. TMPDIR points at
 * a fresh folder for every test, and TearDown fails if anything is left in it.
 */
#include "loader/parameter_set_conversion.h"
#include "loader/process_runner.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using tools::BlockBytes;
using tools::Bytes;
using tools::MakeCombined;
using tools::MakeData;
using tools::MakeFirmware;
using tools::TempDir;
using tools::WriteFile;

using tools::BinDir;
using tools::SourceDir;

// Every test gets its own temporary folder as $TMPDIR (set while no thread
// runs), so that a file left behind is seen.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 1 overwrites any inherited TMPDIR, so the converter's result file is
        // named inside tmp_, where leftovers are checked.
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
        // choice_ starts empty, so a dialog the test has not answered acts as a cancelled one and
        // gives kConversionCancelled.
        services_.chooseFile = [this](const platform::FileDialogRequest& request) {
            dialogs_.push_back(request);
            return choice_;
        };
        // Every path the conversion asks about is recorded; setting accept_ to false makes the set
        // be rejected before the converter runs.
        services_.isConfigFile = [this](const std::string& path) {
            checked_.push_back(path);
            return accept_;
        };
        services_.runConverter = [this](const std::string& program,
                                        const std::vector<std::string>& args) {
            // Only the arguments are kept: args[0] is the program itself, args[1] the parameter
            // set and args[2] the result file.
            runs_.push_back(args);
            RunAndWait(program, args, 0);
        };
        // With no remembered set, the dialog opens in this program's folder, dir_/bin/.
        services_.programPath = dir_ / "bin/torvik";
        settings_.FCfgMode = 1;
        settings_.FCfgFile = dir_ / "set.ini";
        // The default set is a real file holding an Id line, so only accept_ or a changed FCfgFile
        // makes it fail the checks.
        WriteFile(settings_.FCfgFile, "[Settings]\nId=x\n");
    }
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path())) << "a temporary file was left";
        unsetenv("TMPDIR");
    }

    // A converter made of a shell script; $1 is the parameter set, $2 the
    // result file.
    void FakeConverter(const std::string& body) {
        settings_.FCfgPrg = dir_ / "conv";
        WriteFile(settings_.FCfgPrg, "#!/bin/sh\n" + body + "\n");
        // The execute bit lets the script start; one test clears it again to make the start fail.
        chmod(settings_.FCfgPrg.c_str(), 0755);
    }

    int Convert(TBootloaderFiles& files) {
        // last_ is passed in and gets the set's path only once a converter result has loaded.
        return ConvertParameterSet(files, settings_, last_, services_);
    }

    TempDir dir_;
    TempDir tmp_;
    TLoaderSettings settings_;
    TConversionServices services_;
    std::optional<std::string> choice_;
    bool accept_ = true;
    std::string last_;
    std::vector<platform::FileDialogRequest> dialogs_;
    std::vector<std::string> checked_;
    std::vector<std::vector<std::string>> runs_;
};

// Builds a one-element file list from a single file.
TBootloaderFiles One(TBootloaderFile file) {
    TBootloaderFiles files;
    files.push_back(std::move(file));
    return files;
}

TEST_F(Conversion, TheRealConverterGivesAFirmwareFileItsDataSection) {
    settings_.FCfgPrg = BinDir() + "/sennox";
    settings_.FCfgFile = SourceDir() + "/examples/road-bike-gsf.ini";
    TBootloaderFiles files = One(MakeFirmware({.blocks = 3}));
    ASSERT_EQ(Convert(files), kConversionDone);
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0][0], settings_.FCfgPrg);
    EXPECT_EQ(runs_[0][1], settings_.FCfgFile);
    // The result file is a new "TVK....tmp" in the temporary folder.
    const std::string temp = runs_[0][2];
    // rfind with start 0 matches only at position 0, so this checks that the name starts with
    // tmp_'s path plus "TVK".
    EXPECT_EQ(temp.rfind(tmp_.Path() + "/TVK", 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
    EXPECT_TRUE(files[0].HasFirmware());
    ASSERT_TRUE(files[0].HasData());
    EXPECT_EQ(last_, settings_.FCfgFile);
}

TEST_F(Conversion, ModeTwoReplacesEveryDataSectionModeOneKeepsThem) {
    // Fill 0x11 differs from the combined file's 0x22, so a replaced section can be told from a
    // kept one.
    const TBootloaderFile converted = MakeData({.pages = {0xDD}, .fill = 0x11});
    WriteFile(dir_ / "result.dat", Bytes(converted));
    FakeConverter("cp '" + (dir_ / "result.dat") + "' \"$2\"");
    const TBootloaderFile combined = MakeCombined({}, {.pages = {0x40}, .fill = 0x22});

    TBootloaderFiles files = One(combined);
    ASSERT_EQ(Convert(files), kConversionDone);
    // The combined file already has data, so mode 1 leaves it and the converter never runs.
    EXPECT_TRUE(runs_.empty()) << "mode 1 converts only for a file without data";
    EXPECT_EQ(BlockBytes(files[0].DataBlocks), BlockBytes(combined.DataBlocks));

    settings_.FCfgMode = 2;
    ASSERT_EQ(Convert(files), kConversionDone);
    EXPECT_EQ(runs_.size(), 1u);
    EXPECT_TRUE(files[0].HasFirmware());
    EXPECT_EQ(BlockBytes(files[0].DataBlocks), BlockBytes(converted.DataBlocks));

    // Mode 0 converts nothing: the run count stays at the one from mode 2, and a firmware-only
    // file stays without data.
    settings_.FCfgMode = 0;
    files = One(MakeFirmware());
    ASSERT_EQ(Convert(files), kConversionDone);
    EXPECT_EQ(runs_.size(), 1u);
    EXPECT_FALSE(files[0].HasData());
}

TEST_F(Conversion, EveryFileWithoutDataGetsTheConvertedSection) {
    WriteFile(dir_ / "result.dat", Bytes(MakeData({.pages = {0xDD}})));
    FakeConverter("cp '" + (dir_ / "result.dat") + "' \"$2\"");
    TBootloaderFiles files;
    files.push_back(MakeFirmware({.name = "a"}));
    files.push_back(MakeCombined({.name = "b"}, {.pages = {0x40}}));
    files.push_back(MakeFirmware({.name = "c"}));
    ASSERT_EQ(Convert(files), kConversionDone);
    // Files a and c had no data and get the same converted section, while b keeps its own 0x40
    // page.
    EXPECT_EQ(BlockBytes(files[0].DataBlocks), BlockBytes(files[2].DataBlocks));
    EXPECT_NE(BlockBytes(files[0].DataBlocks), BlockBytes(files[1].DataBlocks));
}

struct FailureRow {
    const char* name;
    std::string converter; // script body; empty: none configured
    int expected;
    bool converterRuns;
    // True even for the row whose result loads but cannot be merged, so remembering comes before
    // the merge.
    bool remembered; // the converter's result loaded, so the set is remembered
};

TEST_F(Conversion, EachFailureHasItsMessageAndLeavesNoTemporaryFile) {
    WriteFile(dir_ / "data.dat", Bytes(MakeData({.pages = {0xDD}})));
    WriteFile(dir_ / "combined.bin", Bytes(MakeCombined()));
    // A non-zero exit is not a failure while a valid data file was written. "kill -KILL $$" kills
    // the script's own shell. The combined result loads but carries firmware, so it is refused.
    const FailureRow rows[] = {
        {"fails but leaves a valid data file", "cp '" + (dir_ / "data.dat") + "' \"$2\"; exit 1",
         kConversionDone, true, true},
        {"writes garbage", "echo garbage > \"$2\"", kMsgConfigFileInvalid, true, false},
        {"writes nothing", "exit 0", kMsgConfigFileInvalid, true, false},
        {"removes its result file", "rm -f \"$2\"", kMsgConfigFileInvalid, true, false},
        {"is killed", "kill -KILL $$", kMsgConfigFileInvalid, true, false},
        {"writes a file whose firmware cannot be merged",
         "cp '" + (dir_ / "combined.bin") + "' \"$2\"", kMsgConfigFileInvalid, true, true},
        {"is not configured", "", kMsgNoConverter, false, false},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Runs are cleared and last_ reset for each row, so counts and the remembered set belong
        // to that row alone.
        runs_.clear();
        if (row.converter.empty()) {
            settings_.FCfgPrg.clear();
        } else {
            FakeConverter(row.converter);
        }
        TBootloaderFiles files = One(MakeFirmware());
        last_ = "earlier.ini";
        EXPECT_EQ(Convert(files), row.expected);
        EXPECT_EQ(runs_.size(), row.converterRuns ? 1u : 0u);
        EXPECT_EQ(last_, row.remembered ? settings_.FCfgFile : "earlier.ini");
        // Checked after each row, since TearDown only looks once at the end.
        EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path())) << "a temporary file was left";
    }
}

TEST_F(Conversion, AConverterThatCannotRunIsReportedAsAnInvalidResult) {
    TBootloaderFiles files = One(MakeFirmware());
    // A folder as program path cannot be started, and that gives the same message as a bad result.
    settings_.FCfgPrg = dir_.Path(); // a folder
    EXPECT_EQ(Convert(files), kMsgConfigFileInvalid);
    FakeConverter("exit 0");
    chmod(settings_.FCfgPrg.c_str(), 0644); // no execute bit: it does not start
    EXPECT_EQ(Convert(files), kMsgConfigFileInvalid);
    EXPECT_FALSE(files[0].HasData());
}

TEST_F(Conversion, AParameterSetThatIsNoRegularFileOrLacksItsIdNeverReachesTheConverter) {
    FakeConverter("exit 0");
    // The named pipe, the folder and the missing file are all refused before isConfigFile is
    // asked. Only the regular file reaches the check, which then refuses it.
    ASSERT_EQ(mkfifo((dir_ / "pipe.ini").c_str(), 0644), 0);
    struct Row {
        std::string path;
        bool accept;
        bool checked;
    } rows[] = {
        {dir_ / "pipe.ini", true, false},
        {dir_.Path(), true, false},
        {dir_ / "missing.ini", true, false},
        {dir_ / "set.ini", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        checked_.clear();
        settings_.FCfgFile = row.path;
        accept_ = row.accept;
        TBootloaderFiles files = One(MakeFirmware());
        EXPECT_EQ(Convert(files), kMsgConfigFileInvalid);
        EXPECT_EQ(!checked_.empty(), row.checked);
        EXPECT_TRUE(runs_.empty());
    }
}

TEST_F(Conversion, WithoutATemporaryFolderNoNameCanBeMade) {
    FakeConverter("exit 0");
    // Overrides the fixture's TMPDIR; tmp_ stays empty, so TearDown still passes.
    setenv("TMPDIR", (dir_ / "no-such-folder").c_str(), 1);
    TBootloaderFiles files = One(MakeFirmware());
    EXPECT_EQ(Convert(files), kMsgNoTempName);
    EXPECT_TRUE(runs_.empty());
}

TEST_F(Conversion, TheUserChoosesTheParameterSetWhenNoneIsNamed) {
    WriteFile(dir_ / "data.dat", Bytes(MakeData({.pages = {0xDD}})));
    FakeConverter("cp '" + (dir_ / "data.dat") + "' \"$2\"");
    // An empty FCfgFile makes the conversion ask the user through chooseFile.
    settings_.FCfgFile.clear();

    // Cancelled: nothing runs, nothing is said.
    TBootloaderFiles files = One(MakeFirmware());
    EXPECT_EQ(Convert(files), kConversionCancelled);
    ASSERT_EQ(dialogs_.size(), 1u);
    // With nothing remembered the dialog starts in the program's folder with a "*.ini" pattern, an
    // empty title and a built-in filter.
    EXPECT_EQ(dialogs_[0].initialFolder, dir_ / "bin/");
    EXPECT_EQ(dialogs_[0].fileName, "*.ini");
    EXPECT_EQ(dialogs_[0].defaultExtension, "ini");
    EXPECT_EQ(dialogs_[0].filter, "Configuration Files (*.ini)|*.ini|All Files (*.*)|*.*");
    EXPECT_TRUE(dialogs_[0].title.empty());
    EXPECT_TRUE(runs_.empty());

    // Chosen: the configured title and filter; the choice is remembered.
    settings_.FCfgCaption = "Choose a set";
    settings_.FCfgFilter = "Sets|*.ini";
    choice_ = dir_ / "set.ini";
    EXPECT_EQ(Convert(files), kConversionDone);
    EXPECT_EQ(dialogs_[1].title, "Choose a set");
    EXPECT_EQ(dialogs_[1].filter, "Sets|*.ini");
    EXPECT_EQ(last_, dir_ / "set.ini");

    // The remembered file opens the next dialog where it is.
    files = One(MakeFirmware());
    Convert(files);
    // The folder keeps its trailing slash, and the remembered file's name is offered as the
    // default.
    EXPECT_EQ(dialogs_[2].initialFolder, dir_.Path() + "/");
    EXPECT_EQ(dialogs_[2].fileName, "set.ini");

    // A remembered file that is gone: the package's folder from "sfxname".
    last_ = dir_ / "gone.ini";
    // sfxname names a package file, and the folder that holds it, dir_/pkg/, is used instead of
    // the program's folder.
    setenv("sfxname", (dir_ / "pkg/setup.run").c_str(), 1);
    files = One(MakeFirmware());
    Convert(files);
    // Unset before the checks so that a failing expectation cannot leave it set for later tests.
    unsetenv("sfxname");
    EXPECT_EQ(dialogs_[3].initialFolder, dir_ / "pkg/");
    EXPECT_EQ(dialogs_[3].fileName, "*.ini");
}

} // namespace
