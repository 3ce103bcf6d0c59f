// "Program ZOR box" in ZOR's window, driven as a user drives it: F9 or the
// tool button, with a script standing in for torvik.bin that records what it
// was given (tests/configurator/recording_loader.h). The port is a
// pseudo-terminal in a device folder of the test's own.
#include "configurator/main_form.h"
#include "paramset/parameter_set_reader.h"
#include "platform/app_title.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/system_error.h"
#include "sim/pty_pair.h"
#include "tests/configurator/recording_loader.h"
#include "tests/configurator/run_files.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using tools::TempDir;
using zor_test::Eventually;

class ProgrammingWindow : public ::testing::Test {
protected:
    ProgrammingWindow() {
        fs::create_directories(record_.Path());
        InstallLoader(zor_test::kRecordingLoader);
    }
    ~ProgrammingWindow() override {
        if (form_) {
            // A run the test left is let go before the window goes.
            tools::WriteFile(record_ / "release", "");
            EXPECT_TRUE(Eventually([&] { return !form_->ProgrammingRunning(); }));
            form_->close();
            form_.reset();
        }
    }

    void InstallLoader(const char* script, int mode = 0755) {
        tools::WriteFile(program_ / "torvik.bin", script);
        chmod((program_ / "torvik.bin").c_str(), static_cast<mode_t>(mode));
    }

    // ZOR started from its folder (with arguments), shown and active.
    void Start(const std::vector<std::string>& arguments = {}) {
        form_ = zor_.ShowActive(arguments);
        ASSERT_NE(form_, nullptr) << "ZOR's window did not come up";
    }
    const zor::Ui::TMainForm& Ui() const { return form_->Controls(); }
    void ChoosePort(const std::string& port) {
        EXPECT_TRUE(tools::ChoosePort(*form_, port)) << "the port menu does not list " << port;
    }
    void PressF9() { tools::PressF9(*form_); }

    // The run ends and the window has unlocked itself at a timer tick.
    void ExpectRunEndsAndWindowUnlocks() {
        EXPECT_TRUE(Eventually([&] { return !form_->ProgrammingRunning(); }));
        EXPECT_FALSE(form_->ProgrammingActive());
        EXPECT_TRUE(Ui().Exit->isEnabled());
        EXPECT_TRUE(Ui().Program->isEnabled());
        EXPECT_TRUE(TempFiles().empty());
    }

    bool LoaderStarted() const { return fs::exists(record_ / "args"); }
    std::vector<std::string> LoaderArguments() const {
        return zor_test::FileLines(record_ / "args");
    }

    std::vector<std::string> TempFiles() const { return zor_test::TemporaryFiles(tmp_.Path()); }

    void ExpectErrorBox(const std::string& text, const std::string& caption) {
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, text);
        EXPECT_EQ(boxes_.Last().caption, caption);
        EXPECT_EQ(boxes_.Last().icon, platform::MessageIcon::Error);
    }

    TempDir tmp_;
    TempDir record_;
    // The loader's files go to tmp_, what it was given to record_.
    zor_test::ZorStart zor_{
        {.package = {},
         .childEnvironment = {{"TMPDIR", tmp_.Path()}, {"ZOR_TEST_RECORD", record_.Path()}}}};
    const TempDir& program_ = zor_.env.Folder();
    sim::DeviceFolder& devices_ = zor_.env.Devices();
    sim::PtyPair& port_ = zor_.env.Plug("ttyUSB0");
    ScopedEnv& tmpdir_ = zor_.ChildVariable("TMPDIR");
    test_support::FakeMessageBoxes& boxes_ = zor_.boxes;
    std::unique_ptr<zor::TMainForm> form_;
};

// F9 with the port chosen: the loader gets the port and the file; with the
// automatic port update switched off its option is left out.
TEST_F(ProgrammingWindow, F9HandsPortAndTemporaryFileToTheLoaderWithAutoUpdateAsSwitched) {
    for (const bool autoUpdate : {true, false}) {
        SCOPED_TRACE(autoUpdate ? "auto-update on" : "auto-update off");
        fs::remove(record_ / "args");
        Start();
        ChoosePort("ttyUSB0");
        if (form_->AutoUpdatePort() != autoUpdate) {
            Ui().AutoUpdate->trigger();
        }
        ASSERT_EQ(form_->AutoUpdatePort(), autoUpdate);
        PressF9();
        ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
        std::vector<std::string> expected{program_ / "torvik.bin", "-z", "-q"};
        if (autoUpdate) {
            expected.push_back("-u");
        }
        expected.insert(expected.end(), {"-x", "ttyUSB0"});
        const std::vector<std::string> args = LoaderArguments();
        ASSERT_EQ(args.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1), expected);
        const std::string file = args.back();
        EXPECT_EQ(platform::FolderPart(file), tmp_.Path() + "/");
        EXPECT_TRUE(platform::FileNamePart(file).starts_with("ZOR"));
        EXPECT_TRUE(file.ends_with(".tmp"));
        ExpectRunEndsAndWindowUnlocks();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(boxes_.Count(), 0u);
        form_->close();
        form_.reset();
    }
}

// While TORVIK runs: Exit and Program are disabled, F9 and the tool button
// start nothing more, the window refuses to close; after TORVIK's end the
// window unlocks at its next tick.
TEST_F(ProgrammingWindow, DuringARunTheWindowIsLockedAndStaysOpen) {
    InstallLoader(zor_test::kHoldingLoader);
    Start();
    ChoosePort("ttyUSB0");
    PressF9();
    ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
    EXPECT_TRUE(form_->ProgrammingActive());
    EXPECT_FALSE(Ui().Exit->isEnabled());
    EXPECT_FALSE(Ui().Program->isEnabled());
    EXPECT_FALSE(form_->ToolButtons().ProgramToolButton->isDown());
    EXPECT_EQ(TempFiles().size(), 1u);

    fs::remove(record_ / "args");
    PressF9();
    Ui().Program->trigger();
    QTest::mouseClick(form_->ToolButtons().ProgramToolButton, Qt::LeftButton);
    EXPECT_EQ(TempFiles().size(), 1u);

    EXPECT_FALSE(form_->close());
    EXPECT_TRUE(form_->isVisible());

    tools::WriteFile(record_ / "release", "");
    ExpectRunEndsAndWindowUnlocks();
    // The run is over and the window's tick has seen it end: a loader the
    // presses had started would have recorded its start by now.
    EXPECT_FALSE(LoaderStarted()) << "a second loader was started";
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_TRUE(form_->close());
}

// While TORVIK runs, the commands that use the port are locked with the
// port box; once the run has ended they are unlocked again.
TEST_F(ProgrammingWindow, TheHardwareCommandsAreLockedDuringARunAndUnlockedAfter) {
    InstallLoader(zor_test::kHoldingLoader);
    Start();
    ChoosePort("ttyUSB0");
    const std::vector<const QAction*> commands{Ui().Program, Ui().NewCOM, Ui().AutoUpdate,
                                               Ui().COMport->menuAction()};
    PressF9();
    ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
    for (const QAction* action : commands) {
        EXPECT_FALSE(action->isEnabled()) << platform::FromQString(action->text());
    }
    EXPECT_FALSE(Ui().PortComboBox->isEnabled());

    tools::WriteFile(record_ / "release", "");
    ExpectRunEndsAndWindowUnlocks();
    for (const QAction* action : commands) {
        EXPECT_TRUE(action->isEnabled()) << platform::FromQString(action->text());
    }
    EXPECT_TRUE(Ui().PortComboBox->isEnabled());
}

// What stops a run before anything is started, and what the user sees.
TEST_F(ProgrammingWindow, RunsThatCannotStartShowWhyAndStartNothing) {
    TempDir other;
    const std::string regularFile = other / "file";
    tools::WriteFile(regularFile, "");
    struct Case {
        const char* what;
        std::optional<std::string> tmpdir;
        bool portVanishes;
        const char* text; // the box's text; null: the system's text of error
        int error;        // errno for the system's text
        bool portCaption; // the caption is the port, else the title
    };
    const Case cases[] = {
        {"the port vanished", tmp_.Path(), true, nullptr, ENOENT, true},
        {"no temporary folder", other / "gone", false, "Cannot find path for temporary files", 0,
         false},
        {"temporary folder is a file", regularFile, false, "Cannot find path for temporary files",
         0, false},
        {"no file can be made in the temporary folder", std::string("/proc"), false,
         "Cannot create temporary filename", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PtyPair extra(devices_, "ttyUSB1");
        Start();
        ChoosePort("ttyUSB1");
        if (c.portVanishes) {
            extra.RemoveLink();
        }
        tmpdir_.Set(c.tmpdir);
        const std::size_t before = boxes_.Count();
        PressF9();
        tmpdir_.Set(tmp_.Path());
        ASSERT_EQ(boxes_.Count(), before + 1);
        const platform::MessageBoxRequest& box = boxes_.Last();
        if (c.text != nullptr) {
            EXPECT_EQ(box.text, c.text);
            EXPECT_EQ(box.caption, platform::ApplicationTitle());
        } else {
            EXPECT_EQ(box.text, platform::SystemErrorText(c.error));
        }
        if (c.portCaption) {
            EXPECT_EQ(box.caption, "ttyUSB1");
        }
        EXPECT_FALSE(form_->ProgrammingRunning());
        EXPECT_TRUE(Ui().Exit->isEnabled());
        EXPECT_FALSE(LoaderStarted());
        EXPECT_TRUE(TempFiles().empty());
        form_->close();
        form_.reset();
    }

    // Without any port, none is chosen and Program is disabled: F9 does
    // nothing at all.
    port_.RemoveLink();
    Start();
    EXPECT_EQ(Ui().PortComboBox->currentIndex(), -1);
    EXPECT_FALSE(Ui().Program->isEnabled());
    const std::size_t before = boxes_.Count();
    PressF9();
    EXPECT_EQ(boxes_.Count(), before);
    EXPECT_FALSE(form_->ProgrammingRunning());
    EXPECT_FALSE(LoaderStarted());
    EXPECT_TRUE(TempFiles().empty());
}

// A set that did not reach the file completely is never handed to TORVIK:
// the system's reason with the file's name, and the file is gone. The file
// size limit makes the write fail as a full disk would.
TEST_F(ProgrammingWindow, SetThatCannotBeWrittenStopsTheRunWithTheReasonAndTheFileName) {
    Start();
    ChoosePort("ttyUSB0");
    {
        zor_test::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Set());
        PressF9();
    }

    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, platform::SystemErrorText(EFBIG));
    EXPECT_EQ(platform::FolderPart(boxes_.Last().caption), tmp_.Path() + "/");
    EXPECT_TRUE(platform::FileNamePart(boxes_.Last().caption).starts_with("ZOR"));
    EXPECT_FALSE(form_->ProgrammingRunning());
    EXPECT_FALSE(LoaderStarted());
    EXPECT_TRUE(TempFiles().empty());
}

// A loader that is missing or not executable starts nothing and says
// nothing; the window unlocks at its next tick and the file is gone.
TEST_F(ProgrammingWindow, LoaderThatCannotBeStartedUnlocksSilently) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "without the execute bit" : "missing");
        fs::remove(program_ / "torvik.bin");
        if (present) {
            InstallLoader(zor_test::kRecordingLoader, 0644);
        }
        Start();
        ChoosePort("ttyUSB0");
        PressF9();
        ExpectRunEndsAndWindowUnlocks();
        EXPECT_FALSE(LoaderStarted());
        EXPECT_EQ(boxes_.Count(), 0u);
        form_->close();
        form_.reset();
    }
}

// Editors that do not form a usable set: "Invalid configuration!" and
// nothing else.
TEST_F(ProgrammingWindow, InvalidEditorsAreRefusedWith1004) {
    Start();
    ChoosePort("ttyUSB0");
    Ui().Expert->trigger();
    Ui().Memo->setFocus();
    QTest::keyClicks(Ui().Memo, "MaxBreakDuration=9");
    PressF9();
    ExpectErrorBox("Invalid configuration!", platform::ApplicationTitle());
    EXPECT_FALSE(form_->ProgrammingRunning());
    EXPECT_FALSE(LoaderStarted());
    EXPECT_TRUE(TempFiles().empty());
}

// The comment programmed: the automatic description cut to the comment's
// length, or the user's own description as the editors give it.
TEST_F(ProgrammingWindow, CommentIsTheAutomaticDescriptionCutToItsLengthOrTheUsersOwn) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "the user's");
        fs::remove(record_ / "args");
        Start();
        ChoosePort("ttyUSB0");
        if (!automatic) {
            Ui().DescriptionEdit->setFocus();
            Ui().DescriptionEdit->selectAll();
            QTest::keyClicks(Ui().DescriptionEdit, "My own bike");
        }
        ASSERT_EQ(form_->DescriptionAutomatic(), automatic);
        const std::string expected =
            automatic ? form_->AutoDescription().substr(0, paramset::kCommentSize) : "My own bike";
        PressF9();
        ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
        ExpectRunEndsAndWindowUnlocks();
        paramset::ParameterSet set{};
        ASSERT_TRUE(paramset::ReadParameterFile(set, record_ / "set.ini"));
        EXPECT_EQ(paramset::CommentText(set.Block), expected);
        form_->close();
        form_.reset();
    }
}

// TORVIK is handed the editors' set alone: what the set's file holds beyond
// it (the converter's title and gear lever) stays out of the temporary file.
TEST_F(ProgrammingWindow, TheLoaderGetsTheSetWithoutWhatItsFileHoldsBeyondIt) {
    Start({tools::SourceDir() + "/examples/gear-lever.ini"});
    ChoosePort("ttyUSB0");
    PressF9();
    ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
    ExpectRunEndsAndWindowUnlocks();
    const std::string handed = tools::ReadFile(record_ / "set.ini");
    EXPECT_EQ(handed.find("GearLever"), std::string::npos) << handed;
    EXPECT_EQ(handed.find("Title"), std::string::npos) << handed;
    paramset::ParameterSet set{};
    ASSERT_TRUE(paramset::ReadParameterFile(set, record_ / "set.ini"));
    EXPECT_EQ(paramset::CommentText(set.Block), "Race bike with measured gear lever positions");
}

// A value still being typed when F9 is pressed passes its field's exit
// check first: a GSF speed above the RLF speed is corrected, and the set the
// loader gets holds the corrected pair the fields show.
TEST_F(ProgrammingWindow, ValueBeingTypedPassesItsExitCheckBeforeTheSetIsWritten) {
    Start({tools::SourceDir() + "/examples/road-bike-gsf.ini"});
    ChoosePort("ttyUSB0");
    QComboBox* start = Ui().StartComboBox;
    QComboBox* stop = Ui().StopComboBox;
    ASSERT_TRUE(start->isEnabled());
    ASSERT_EQ(stop->currentText(), "10500");
    start->setFocus();
    start->lineEdit()->selectAll();
    QTest::keyClicks(start->lineEdit(), "11000");
    ASSERT_TRUE(start->hasFocus());
    PressF9();
    ASSERT_TRUE(Eventually([&] { return LoaderStarted(); }));
    ExpectRunEndsAndWindowUnlocks();
    const int shownStart = start->currentText().toInt();
    const int shownStop = stop->currentText().toInt();
    EXPECT_FALSE(shownStart == 11000 && shownStop == 10500) << "the exit check did not run";
    paramset::ParameterSet set{};
    ASSERT_TRUE(paramset::ReadParameterFile(set, record_ / "set.ini"));
    EXPECT_EQ(set.Block.GsfOn, shownStart);
    EXPECT_EQ(set.Block.RlfOn, shownStop);
}

} // namespace
