// The programming run in the wizard's window, against a simulated box on a
// port of its own device folder: the user presses Next on page "Info" and
// watches the bar; what the box receives and stores, what StatusLabel says
// and in which colour, the exit code, the focus, closing the window during
// the run and after it.
#include "forms/torvik_strings.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "platform/string_table.h"
#include "sim/simulated_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/watchdog.h"
#include "tools/bootloader_fixtures.h"
#include "tools/temp_dir.h"

#include <QCoreApplication>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sim::Reply;
using test_support::Eventually;

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

std::vector<int> Steps(int count) {
    std::vector<int> steps;
    for (int i = 1; i <= count; ++i) {
        steps.push_back(i);
    }
    return steps;
}

using tools::PagesOf;

class ProgrammingWizard : public ::testing::Test {
protected:
    void SetUp() override { LoaderExitCode = kExitNothingRan; }
    void TearDown() override {
        if (form && !form->Closed()) {
            form->close();
        }
        form.reset();
    }

    // The wizard reaches page "Info" as a user takes it there: the program
    // stands alone in its folder with the file, configured with
    // configBody (lines of its section "Settings") when given; its command
    // line names the box's port and the file; Next; the box answers and is
    // read at the fastest speed. Returns with page "Info" asking for Next
    // (or, with AutoConfirmation bit 0, after the run that started itself).
    void ConnectWith(const TBootloaderFile& file, const std::string& configBody = "") {
        tools::WriteFile(dir_ / "file.bin", tools::Bytes(file));
        if (!configBody.empty()) {
            start.Config(".cfg", configBody);
        }
        form = start.Show({"-x", box.PortName(), dir_ / "file.bin"});
        // What the window shows at each step of the bar.
        QObject::connect(form->Controls().ProgressBar, &QProgressBar::valueChanged,
                         [this](int value) {
                             if (value < 0) {
                                 return; // a bar reset by its new range, before the run sets it
                             }
                             steps.push_back(value);
                             if (value > 0 && duringRun.empty()) {
                                 duringRun = Situation();
                             }
                         });
        {
            test_support::Watchdog watchdog(std::chrono::seconds(120));
            QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
            ASSERT_TRUE(Eventually([&] { return form->State() != wsConnecting; }))
                << "the box was not read";
        }
        ASSERT_EQ(form->State(), wsInfo);
        ASSERT_EQ(form->CurrentPage(), "Info");
        ASSERT_NE(form->SelectedFile(), nullptr);
        ASSERT_EQ(box.Box().Baud(), 230400u);
        // The run's commands follow the last query of the reading ('E').
        const std::string commands = box.Commands();
        ASSERT_NE(commands.rfind('E'), std::string::npos) << commands;
        commandsBefore_ = commands.rfind('E') + 1;
    }

    // The user presses Next; returns when the run has ended.
    void PressNext() {
        test_support::Watchdog watchdog(std::chrono::seconds(120));
        QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
    }

    // The commands the box took since the wizard reached page "Info".
    std::string NewCommands() { return box.Commands().substr(commandsBefore_); }
    std::map<std::uint32_t, std::vector<std::uint8_t>> BoxPages(char command) {
        return box.With([&](sim::BoxProtocol& p) { return p.Pages(command); });
    }
    // Waits until the box has taken everything the host wrote, so that what
    // it recorded is complete.
    void AwaitBoxIdle() {
        std::size_t last = box.Box().BytesIn();
        ASSERT_TRUE(Eventually([&] {
            test_support::ProcessEventsFor(std::chrono::milliseconds(50));
            const std::size_t now = box.Box().BytesIn();
            const bool still = now == last;
            last = now;
            return still;
        }));
    }

    std::string Status() { return form->Controls().StatusLabel->text().toStdString(); }
    QColor StatusColour() {
        return form->Controls().StatusLabel->palette().color(QPalette::WindowText);
    }

    // The controls that tell the run's situation.
    struct Seen {
        TWizardState state = wsStart;
        bool next = false, prev = false;
        std::string cancel;
        bool bar = false, progressLabel = false, confirm = false, status = false;
        bool empty() const { return cancel.empty(); }
    };
    Seen Situation() {
        Seen s;
        s.state = form->State();
        s.next = form->Controls().NextButton->isEnabled();
        s.prev = form->Controls().PrevButton->isEnabled();
        s.cancel = form->Controls().CancelButton->text().toStdString();
        s.bar = form->Controls().ProgressBar->isVisible();
        s.progressLabel = form->Controls().ProgressLabel->isVisible();
        s.confirm = form->Controls().ConfirmLabel->isVisible();
        s.status = form->Controls().StatusLabel->isVisible();
        return s;
    }

    // Made before the box's thread starts: the user's own settings are
    // never touched.
    wizard_test::WizardStart start;
    const tools::TempDir& dir_ = start.Folder();
    test_support::FakeMessageBoxes& boxes = start.boxes;
    sim::SimulatedBox box{start.Devices(), "ttyUSB0"};
    std::unique_ptr<TMainForm> form;
    std::vector<int> steps; // the bar's positions, in order
    Seen duringRun;         // the controls when the bar first moved

private:
    std::size_t commandsBefore_ = 0;
};

// A file to write: firmware blocks (0: none) and data pages (none: no data
// section).
struct FileSpec {
    const char* name;
    std::size_t firmwareBlocks;
    std::vector<std::uint32_t> dataPages;
};

TBootloaderFile MakeFile(const FileSpec& spec) {
    if (spec.dataPages.empty()) {
        return tools::MakeFirmware({.blocks = spec.firmwareBlocks});
    }
    if (spec.firmwareBlocks == 0) {
        return tools::MakeData({.pages = spec.dataPages});
    }
    return tools::MakeCombined({.blocks = spec.firmwareBlocks}, {.pages = spec.dataPages});
}

class ProgrammingRoad : public ProgrammingWizard, public ::testing::WithParamInterface<FileSpec> {};

// A file with firmware, one with data only, one with both: every block in
// the order of the file, "X" and "A" between the sections only when there
// are two, then the box leaves its bootloader; the bar counts all blocks
// one step each; the success text of the kind of file in green; exit code 0.
TEST_P(ProgrammingRoad, WritesEveryBlockInOrderAndShowsSuccessInGreen) {
    const TBootloaderFile file = MakeFile(GetParam());
    const std::size_t f = file.FirmwareBlocks.size();
    const std::size_t d = file.DataBlocks.size();
    ConnectWith(file);
    // Posted before Next: it comes through while the run is going.
    TWizardState stateOfAPostedEvent = wsStart;
    QTimer::singleShot(0, form.get(), [&] { stateOfAPostedEvent = form->State(); });

    PressNext();

    std::string expected = Repeat("JL", f);
    if (f > 0 && d > 0) {
        expected += "XA";
    }
    expected += Repeat("JN", d) + "XZY";
    EXPECT_EQ(NewCommands(), expected);
    EXPECT_EQ(BoxPages('L'), PagesOf(file.FirmwareBlocks));
    EXPECT_EQ(BoxPages('N'), PagesOf(file.DataBlocks));
    EXPECT_EQ(box.With([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);

    EXPECT_EQ(form->Controls().ProgressBar->minimum(), 0);
    EXPECT_EQ(form->Controls().ProgressBar->maximum(), static_cast<int>(f + d));
    std::vector<int> expectedSteps{0};
    for (int step : Steps(static_cast<int>(f + d))) {
        expectedSteps.push_back(step);
    }
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_EQ(stateOfAPostedEvent, wsProgramming) << "events are processed during the run";

    // During the run: bar and its label, no confirmation, no result yet,
    // both step buttons off, "Cancel".
    EXPECT_EQ(duringRun.state, wsProgramming);
    EXPECT_FALSE(duringRun.next);
    EXPECT_FALSE(duringRun.prev);
    EXPECT_EQ(duringRun.cancel, "Cancel");
    EXPECT_TRUE(duringRun.bar);
    EXPECT_TRUE(duringRun.progressLabel);
    EXPECT_FALSE(duringRun.confirm);
    EXPECT_FALSE(duringRun.status);

    // After it: the result instead of the bar, Prev on, Next off, "Close".
    const Seen after = Situation();
    EXPECT_EQ(after.state, wsInfo);
    EXPECT_FALSE(after.next);
    EXPECT_TRUE(after.prev);
    EXPECT_EQ(after.cancel, "Close");
    EXPECT_FALSE(after.bar);
    EXPECT_FALSE(after.progressLabel);
    EXPECT_TRUE(after.status);
    EXPECT_EQ(Status(), f > 0 ? "Firmware successfully programmed."
                              : "Configuration successfully programmed.");
    EXPECT_EQ(StatusColour(), kGreen);
    EXPECT_EQ(LoaderExitCode, kExitProgrammed);
    EXPECT_EQ(form->focusWidget(), form->Controls().CancelButton);
    EXPECT_FALSE(form->Connection().IsOpen());
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(boxes.Count(), 0u);

    // Closing now sends nothing more.
    const std::string before = box.Commands();
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(box.Commands(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, ProgrammingRoad,
                         ::testing::Values(FileSpec{"firmware", 6, {}},
                                           FileSpec{"data", 0, {0xFC0, 0xFC1, 0xFC2}},
                                           FileSpec{"combined", 5, {0xFC0, 0xFC1}}),
                         [](const ::testing::TestParamInfo<FileSpec>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProgrammingWizard, BlockRefusedTwiceIsWrittenOnItsThirdAttemptAndTheBarMovesOnce) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 3});
    ConnectWith(file);
    box.With([](sim::BoxProtocol& p) {
        p.Script('L', Reply::Error(" busy"));
        p.Script('L', Reply::Error(" busy"));
        return 0;
    });
    PressNext();
    EXPECT_EQ(NewCommands(), Repeat("JL", 5) + "XZY");
    EXPECT_EQ(BoxPages('L'), PagesOf(file.FirmwareBlocks));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Status(), "Firmware successfully programmed.");
    EXPECT_EQ(StatusColour(), kGreen);
    EXPECT_EQ(LoaderExitCode, kExitProgrammed);
}

// A block that fails all three attempts ends the run: nothing more is
// written (no further block, no "X", no finish), the result is red, the
// exit code 13 and the focus on Prev.
struct FailureRow {
    const char* name;
    std::size_t firmwareBlocks;  // 0: a data file
    Reply reply;                 // the box's answer to every attempt
    std::string errorNumberText; // configured ErrorNumberMessage ("": none)
    std::string errorText;       // configured ErrorMessage ("": none)
    std::string status;          // what StatusLabel says
};

void PrintTo(const FileSpec& spec, std::ostream* os) {
    *os << spec.name;
}

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class ProgrammingFailure : public ProgrammingWizard,
                           public ::testing::WithParamInterface<FailureRow> {};

TEST_P(ProgrammingFailure, EndsTheRunWithTheRedResultAndWritesNothingMore) {
    const FailureRow& row = GetParam();
    const TBootloaderFile file = row.firmwareBlocks > 0
                                     ? tools::MakeFirmware({.blocks = row.firmwareBlocks})
                                     : tools::MakeData({.pages = {0xFC0, 0xFC1}});
    const char command = row.firmwareBlocks > 0 ? 'L' : 'N';
    ConnectWith(file, "ErrorNumberMessage=" + row.errorNumberText +
                          "\r\nErrorMessage=" + row.errorText + "\r\n");
    box.With([&](sim::BoxProtocol& p) {
        p.Override(command, row.reply);
        return 0;
    });
    PressNext();
    AwaitBoxIdle();
    EXPECT_EQ(NewCommands(), Repeat(std::string("J") + command, 3));
    EXPECT_TRUE(BoxPages(command).empty());
    EXPECT_EQ(steps, (std::vector<int>{0, 1}));
    EXPECT_EQ(Status(), row.status);
    EXPECT_LE(Status().size(), 199u);
    EXPECT_EQ(StatusColour(), kRed);
    EXPECT_TRUE(form->Controls().StatusLabel->isVisible());
    EXPECT_FALSE(form->Controls().ProgressBar->isVisible());
    EXPECT_EQ(LoaderExitCode, kExitProgrammingFailed);
    EXPECT_EQ(form->State(), wsInfo);
    EXPECT_FALSE(form->Controls().NextButton->isEnabled());
    EXPECT_TRUE(form->Controls().PrevButton->isEnabled());
    EXPECT_EQ(form->Controls().CancelButton->text().toStdString(), "Close");
    EXPECT_EQ(form->focusWidget(), form->Controls().PrevButton);
    EXPECT_FALSE(form->Connection().IsOpen());
    // Closing now sends nothing either.
    form->close();
    AwaitBoxIdle();
    EXPECT_EQ(NewCommands(), Repeat(std::string("J") + command, 3));
}

const std::string kLongText(220, 'x');

INSTANTIATE_TEST_SUITE_P(
    Replies, ProgrammingFailure,
    ::testing::Values(FailureRow{"firmwareRefusedWithText", 4, Reply::Error(" flash locked\r"), "",
                                 "", "Programming error ( flash locked)!"},
                      FailureRow{"dataRefusedWithText", 0, Reply::Error("17"), "", "",
                                 "Programming error (17)!"},
                      FailureRow{"silentBox", 4, Reply::Silence(), "", "", "Programming error!"},
                      FailureRow{"configuredPlainText", 4, Reply::Silence(), "", "Box says no %s",
                                 "Box says no %s"},
                      // A configured format is never read as a printf format: only its
                      // first "%s" takes the box's text.
                      FailureRow{"configuredFormatShowsLiterally", 4, Reply::Error(" flash locked"),
                                 "%d %s %n %s", "", "%d  flash locked %n %s"},
                      // The result fits 199 characters: the box's text is shortened.
                      FailureRow{"longTextIsShortened", 4, Reply::Error(kLongText), "", "",
                                 "Programming error (" + std::string(199 - 21, 'x') + ")!"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(ProgrammingWizard, BoxThatVanishesMidBlockEndsTheRunInRedWithoutHanging) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 4});
    ConnectWith(file);
    box.Box().DisappearAfter(1 + 2 * kBlockSize + 1 + 100); // inside block 2's text
    PressNext();
    EXPECT_TRUE(box.Box().Gone());
    EXPECT_EQ(BoxPages('L').size(), 1u);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Status(), "Programming error!");
    EXPECT_EQ(StatusColour(), kRed);
    EXPECT_EQ(LoaderExitCode, kExitProgrammingFailed);
    EXPECT_EQ(form->focusWidget(), form->Controls().PrevButton);
    EXPECT_FALSE(form->Connection().IsOpen());
}

// The user presses Cancel while block 3 or a later one is being written:
// the warning comes, the box leaves its bootloader, nothing more is
// written, and the program ends with 13.
TEST_F(ProgrammingWizard, CancelDuringTheRunWarnsFinishesTheConnectionAndEndsWith13) {
    const TBootloaderFile file = tools::MakeFirmware({.blocks = 40});
    ConnectWith(file);
    QTimer cancel;
    cancel.setInterval(1);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (BoxPages('L').size() >= 2 && !form->Closed()) {
            cancel.stop();
            QTest::mouseClick(form->Controls().CancelButton, Qt::LeftButton);
        }
    });
    cancel.start();
    PressNext();
    EXPECT_TRUE(form->Closed());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::LoadStr(forms::tsAbortedRun));
    AwaitBoxIdle();
    const std::string commands = NewCommands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands.substr(commands.size() - 3), "XZY") << commands;
    const std::string blocks = commands.substr(0, commands.size() - 3);
    const std::size_t written = BoxPages('L').size();
    EXPECT_GE(written, 2u);
    EXPECT_LT(written, 40u);
    EXPECT_EQ(blocks, Repeat("JL", blocks.size() / 2)) << "nothing but blocks before the finish";
    EXPECT_LE(blocks.size() / 2, written + 1);
    EXPECT_EQ(LoaderExitCode, kExitProgrammingFailed);
    EXPECT_FALSE(form->Connection().IsOpen());
}

// AutoConfirmation bit 1 closes the window after a successful run, bit 2
// after a failed one; the close asks nothing and sends nothing more. Bit 0
// starts the run by itself once page "Info" asks for Next.
struct AutoCloseRow {
    int autoConfirmation;
    bool fail;
    bool closes;
};

std::string Name(const AutoCloseRow& row) {
    return "bits" + std::to_string(row.autoConfirmation) + (row.fail ? "_failed" : "_succeeded") +
           (row.closes ? "_closes" : "_staysOpen");
}

void PrintTo(const AutoCloseRow& row, std::ostream* os) {
    *os << Name(row);
}

class ProgrammingAutoClose : public ProgrammingWizard,
                             public ::testing::WithParamInterface<AutoCloseRow> {};

TEST_P(ProgrammingAutoClose, ClosesTheWindowAfterTheRunAsConfigured) {
    const AutoCloseRow& row = GetParam();
    if (row.fail) {
        box.With([](sim::BoxProtocol& p) {
            p.Override('L', Reply::Error(" no"));
            return 0;
        });
    }
    ConnectWith(tools::MakeFirmware({.blocks = 3}),
                "AutoConfirmation=" + std::to_string(row.autoConfirmation) + "\r\n");
    if ((row.autoConfirmation & 1) == 0) {
        PressNext();
    } // bit 0: the run has started by itself on page "Info"
    AwaitBoxIdle();
    EXPECT_EQ(form->Closed(), row.closes);
    EXPECT_EQ(form->isVisible(), !row.closes);
    EXPECT_EQ(boxes.Count(), 0u) << "no warning after the run";
    EXPECT_EQ(NewCommands(), row.fail ? "JLJLJL" : Repeat("JL", 3) + "XZY");
    EXPECT_EQ(LoaderExitCode, row.fail ? kExitProgrammingFailed : kExitProgrammed);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ProgrammingAutoClose,
    ::testing::Values(AutoCloseRow{2, false, true}, AutoCloseRow{2, true, false},
                      AutoCloseRow{4, false, false}, AutoCloseRow{4, true, true},
                      AutoCloseRow{7, false, true}, AutoCloseRow{7, true, true},
                      AutoCloseRow{1, false, false}),
    [](const ::testing::TestParamInfo<AutoCloseRow>& info) { return Name(info.param); });

TEST_F(ProgrammingWizard, ConfiguredSuccessTextAndPrevFocusAfterSuccess) {
    ConnectWith(tools::MakeData({.pages = {0xFC0}}),
                "SuccessMessage=Done, 100%s sure\r\nSelectPrevOnSuccess=1\r\n");
    PressNext();
    EXPECT_EQ(Status(), "Done, 100%s sure");
    EXPECT_EQ(StatusColour(), kGreen);
    EXPECT_EQ(form->focusWidget(), form->Controls().PrevButton);
    EXPECT_EQ(LoaderExitCode, kExitProgrammed);
}

// Another run needs a new connection: Next stays off after a run, and Prev
// leads back to page "Start".
TEST_F(ProgrammingWizard, AfterTheRunPrevLeadsBackToStart) {
    ConnectWith(tools::MakeFirmware({.blocks = 2}));
    PressNext();
    EXPECT_FALSE(form->Controls().NextButton->isEnabled());
    QTest::mouseClick(form->Controls().PrevButton, Qt::LeftButton);
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_EQ(form->CurrentPage().toStdString(), "Start");
    EXPECT_EQ(LoaderExitCode, kExitProgrammed);
}

} // namespace
