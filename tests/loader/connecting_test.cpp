// TORVIK's wizard on its way from page "Start" to page "Info", driven as a
// user drives it: Next with the chosen port and file, the parameter-set
// conversion with the real sennox and with small converters made here, the
// test open of the port, waiting for a simulated box on a pseudo-terminal,
// reading it, the labels, the checks, and what is remembered.
#include "forms/torvik_strings.h"
#include "loader/main_form.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/serial.h"
#include "platform/string_table.h"
#include "platform/system_error.h"
#include "sim/pty_pair.h"
#include "sim/sim_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using tools::BlockBytes;
using tools::Bytes;
using tools::MakeCombined;
using tools::MakeData;
using tools::MakeFirmware;
using tools::WriteFile;

// Lets Qt work for ms (the timer ticks meanwhile).
void LetTimePass(int ms) {
    // The deadline comes from the steady clock, so changes to the wall clock cannot stretch or cut
    // the wait. Each pass handles pending events for at most 10 ms, so the loop ends close to the
    // deadline even while the form's timer keeps posting work.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

using test_support::ScopedEnv;

// Turns the label's QString into std::string, so label texts compare directly with LoadStr results
// and literal expectations.
std::string Text(const QLabel* label) {
    return platform::FromQString(label->text());
}

// Every test begins on page Start of a fresh form whose port combo shows the simulated box's port.
// TearDown closes that form, stops the box and then requires the temporary folder to be empty.
class Connecting : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override {
        // The form can be null when setup stopped before Show returned, and a test may already
        // have closed it.
        if (form && !form->Closed()) {
            form->close();
        }
        form.reset();
        if (box) {
            box->Stop();
        }
        // This runs after the form is destroyed and the box stopped, so it sees what is left once
        // both are gone. EXPECT records the failure without cutting TearDown short.
        EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path())) << "a temporary file was left";
    }

    // The wizard started afresh: the program with configBody (lines of its
    // section "Settings") in its configuration file when given, else
    // without one, and with these arguments after its entry; the user
    // chooses the box's port.
    void Restart(const std::string& configBody = "",
                 const std::vector<std::string>& arguments = {}) {
        // A form from an earlier row or test is closed and dropped before the next one is shown.
        if (form && !form->Closed()) {
            form->close();
        }
        form.reset();
        // The configuration file is removed first, so an empty configBody really means no
        // configuration file and no row inherits another row's settings.
        std::filesystem::remove(files_ / "torvik.cfg");
        if (!configBody.empty()) {
            start.Config(".cfg", configBody);
        }
        form = start.Show(arguments);
        QComboBox& ports = *form->Controls().PortComboBox;
        // findText gives -1 when the pseudo-terminal's port is not listed. A fatal assertion
        // inside a helper returns only from Restart, so the calling test goes on with the failure
        // recorded.
        const int port = ports.findText(platform::ToQString(pty.PortName()));
        ASSERT_GE(port, 0) << "the box's port is not listed";
        ports.setCurrentIndex(port);
    }

    const TLoaderSettings& S() const { return form->Settings(); }

    // The parameter-set file an earlier conversion remembered in the
    // settings store (the next start reads it).
    void RememberCfgFile(const std::string& path) {
        // This writes under kTorvikKey, the same name and value an earlier conversion would have
        // stored, so the next Restart starts with it as LastCfgFile.
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::kTorvikKey));
        ASSERT_TRUE(key.WriteString("CfgFile", path));
    }

    // The box is switched on afresh (a box that has been read and let go
    // must be switched off and on before it answers again).
    void StartBox(sim::BoxConfig config = {}) {
        // The old simulation is stopped before a new one takes the same pseudo-terminal, so two
        // boxes never answer on one line.
        if (box) {
            box->Stop();
        }
        box = std::make_unique<sim::SimBox>(pty.Master(), pty.Slave(), std::move(config));
        box->Start();
    }
    std::string Commands() {
        // Returns the command letters the simulated protocol has recorded. Tests search this
        // string for 'B', 'C', 'D' and 'E' to learn which queries were asked and in what order.
        return box->With([](sim::BoxProtocol& p) { return p.Commands(); });
    }

    // Writes the file and names it in the file edit.
    std::string UseFile(const TBootloaderFile& file, const std::string& name = "fw.bin") {
        const std::string path = files_ / name;
        WriteFile(path, Bytes(file));
        // Only the edit's text is set. Loading the file waits until Next, which is why the port
        // check can run before any file is read.
        form->Controls().FileNameEdit->setText(platform::PathToQString(path));
        return path;
    }
    std::string UseArchive(const std::vector<TBootloaderFile>& list) {
        TBootloaderFiles archive;
        for (const TBootloaderFile& f : list) {
            archive.push_back(f);
        }
        const std::string path = files_ / "archive.bin";
        // EXPECT rather than ASSERT, so the path is still put into the edit and returned even when
        // saving fails.
        EXPECT_TRUE(archive.Save(path));
        form->Controls().FileNameEdit->setText(platform::PathToQString(path));
        return path;
    }

    // QTest::mouseClick delivers a real left click. A click on a disabled button has no effect, as
    // a user's click would.
    void PressNext() { QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton); }
    void PressPrev() { QTest::mouseClick(form->Controls().PrevButton, Qt::LeftButton); }

    // Next, then the time the box needs to answer and be read; the state
    // the wizard ends in.
    TWizardState NextAndRead() {
        // Eventually keeps checking until the wizard leaves wsConnecting. If it never does, the
        // failure is recorded and the state it is stuck in is returned, so the caller's own check
        // reports it too.
        PressNext();
        EXPECT_TRUE(test_support::Eventually([&] { return form->State() != wsConnecting; }))
            << "the box was not read";
        return form->State();
    }

    // Whether the port can be had for exclusive use (the link has let it go).
    bool PortFree() {
        // Opening succeeds only when nothing else holds the port. The descriptor is closed again
        // at once, so the check itself never keeps the port from the link.
        const int fd = platform::OpenSerialPort(pty.PortName());
        platform::CloseSerialPort(fd);
        return fd >= 0;
    }

    // A stored value of the wizard's key, "<none>" when missing.
    std::string Stored(const char* name) {
        platform::RegistryKey key;
        if (!key.Open(S().FRegKey)) {
            return "<none>";
        }
        const std::optional<std::string> value = key.ReadString(name, 1024);
        return value ? *value : "<none>";
    }

    // Boxes shown since the last Mark.
    void Mark() { seen_ = boxes.Count(); }
    // Counts only boxes shown after the last Mark, so earlier rows in a loop do not count against
    // later ones.
    std::size_t NewBoxes() const { return boxes.Count() - seen_; }

    // gtest evaluates the streamed message only when the check fails, so Last() is reached only
    // when at least one new box exists.
    void ExpectNoBox() { EXPECT_EQ(NewBoxes(), 0u) << "box: " << boxes.Last().text; }
    void ExpectBox(int id, const std::string& caption) {
        // Fatal, so the checks below never look at an older box or at none. It returns only from
        // ExpectBox.
        ASSERT_EQ(NewBoxes(), 1u);
        EXPECT_EQ(boxes.Last().text, platform::LoadStr(id));
        EXPECT_EQ(boxes.Last().caption, caption);
        EXPECT_EQ(boxes.Last().icon, platform::MessageIcon::Error);
    }

    // Page "Start" as it was: inputs enabled, Next on, Prev off, no timer.
    void ExpectStart() { wizard_test::ExpectPageStartAsItWas(*form); }

    // Folders first, then the environment that points into them; the
    // pseudo-terminal's folder is made before TMPDIR moves.
    wizard_test::WizardStart start;
    // Members are built in declaration order. These references into start are valid because start
    // is built first.
    const tools::TempDir& files_ = start.Folder();
    const tools::TempDir& config_ = start.ConfigFolder();
    tools::TempDir tmp_;
    sim::PtyPair& pty = start.Plug("ttySIM0");
    // Some tests point TMPDIR elsewhere through tmpdir_.Set and then set it back to tmp_ before
    // the next step.
    ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
    test_support::FakeMessageBoxes& boxes = start.boxes;
    test_support::FakeFileDialogs& dialogs = start.dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<sim::SimBox> box;

private:
    // The box count at the last Mark; it starts at zero, so NewBoxes counts every box until a test
    // calls Mark.
    std::size_t seen_ = 0;
};

TEST_F(Connecting, NextWithoutAPortFocusesThePortBoxAndDoesNothingElse) {
    UseFile(MakeFirmware());
    // Clearing the combo leaves no current port at all.
    form->Controls().PortComboBox->clear();
    // Focus starts on the file edit, so finding it on the port combo afterwards proves that Next
    // moved it.
    form->Controls().FileNameEdit->setFocus();
    PressNext();
    ExpectNoBox();
    EXPECT_EQ(form->focusWidget(), form->Controls().PortComboBox);
    // No file was loaded, which shows the port check comes before loading.
    EXPECT_TRUE(form->Files().empty()) << "the file was loaded";
    ExpectStart();
}

TEST_F(Connecting, AFileThatDoesNotLoadFocusesTheFileAndSaysSo) {
    StartBox();
    // The rows are a missing file, a folder, a named pipe, 600 bytes of 'x' that are no bootloader
    // file, and a path of blanks. None of them may load.
    ASSERT_EQ(mkfifo((files_ / "pipe.bin").c_str(), 0644), 0);
    WriteFile(files_ / "garbage.bin", std::string(600, 'x'));
    const std::string rows[] = {files_ / "missing.bin", files_.Path(), files_ / "pipe.bin",
                                files_ / "garbage.bin", "   "};
    for (const std::string& path : rows) {
        SCOPED_TRACE(path);
        Mark();
        form->Controls().FileNameEdit->setText(platform::PathToQString(path));
        // Focus is put on the port each time, so it ending on the file edit is Next's doing.
        form->Controls().PortComboBox->setFocus();
        PressNext();
        ExpectBox(forms::tsInvalidInputFile, platform::ApplicationTitle());
        EXPECT_EQ(form->focusWidget(), form->Controls().FileNameEdit);
        ExpectStart();
    }
    // The box heard no command and received no byte, so a bad file stops the wizard before the
    // port is opened.
    EXPECT_EQ(Commands(), "");
    EXPECT_TRUE(box->Received().empty()) << "the port was touched";
}

TEST_F(Connecting, APortHeldByAnotherProgramShowsTheSystemsTextBeforeTheLinkTouchesIt) {
    StartBox();
    UseFile(MakeFirmware());
    // The test holds the port itself, so the wizard's own test open fails with the system's access
    // error.
    const int held = platform::OpenSerialPort(pty.PortName());
    ASSERT_GE(held, 0);
    PressNext();
    // Released only after Next has reported, so the wizard never saw a free port.
    platform::CloseSerialPort(held);
    ASSERT_EQ(NewBoxes(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::SystemErrorText(EACCES));
    // For port errors the caption is the port's name, not the application title.
    EXPECT_EQ(boxes.Last().caption, pty.PortName());
    EXPECT_EQ(boxes.Last().icon, platform::MessageIcon::Error);
    EXPECT_EQ(form->focusWidget(), form->Controls().PortComboBox);
    ExpectStart();
    EXPECT_TRUE(box->Received().empty()) << "the link wrote to the port";
    EXPECT_EQ(form->Connection().LinkState(), lsIdle);

    // A port that has gone away: the system's words for a missing device.
    Mark();
    form->Controls().PortComboBox->clear();
    // On an empty combo addItem makes the new entry current, so Next tries to open ttyGONE.
    form->Controls().PortComboBox->addItem("ttyGONE");
    PressNext();
    ASSERT_EQ(NewBoxes(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::SystemErrorText(ENOENT));
    EXPECT_EQ(boxes.Last().caption, "ttyGONE");
    ExpectStart();
}

TEST_F(Connecting, ABoxThatNeverAnswersKeepsPageStart2UntilPrevClosesTheLink) {
    sim::BoxConfig config;
    // So many ignored handshakes that the box stays silent for the whole test.
    config.ignoreHandshakes = 1000000;
    StartBox(config);
    UseFile(MakeFirmware());
    PressNext();
    ExpectNoBox();
    EXPECT_EQ(form->State(), wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    EXPECT_FALSE(form->Controls().NextButton->isEnabled());
    EXPECT_TRUE(form->Controls().PrevButton->isEnabled());
    EXPECT_FALSE(form->Controls().PortComboBox->isEnabled());
    EXPECT_FALSE(form->Controls().FileNameEdit->isEnabled());
    EXPECT_TRUE(form->Timer().isActive());
    // The link has already left lsIdle when the click returns, so the worker is started within
    // Next itself.
    EXPECT_NE(form->Connection().LinkState(), lsIdle) << "Next returned before the worker began";
    // The box hears the wake-up, never answers; the wizard keeps waiting.
    ASSERT_TRUE(test_support::Eventually([&] { return !box->Received().empty(); }));
    // Half a second of timer ticks with no answer must not make the wizard give up or change page.
    LetTimePass(500);
    EXPECT_EQ(form->State(), wsConnecting);
    EXPECT_EQ(form->CurrentPage(), "Start2");
    // While waiting, the link holds the port.
    EXPECT_FALSE(PortFree());

    PressPrev();
    ExpectStart();
    // Prev closes the link and frees the port for other programs.
    EXPECT_TRUE(PortFree()) << "the link still holds the port";
    ExpectNoBox();
}

TEST_F(Connecting, AQueryThatFailsSaysSoAndGoesBackToStart) {
    UseFile(MakeFirmware());
    // One row for each query the box is made to refuse. A fresh box per row, because a box that
    // has been read must be switched on again before it answers.
    for (const char command : {'B', 'C', 'E'}) {
        SCOPED_TRACE(command);
        Mark();
        StartBox();
        box->With([&](sim::BoxProtocol& p) { p.Override(command, sim::Reply::Error("nope")); });
        std::string pageAtBox;
        // Records the page at the moment the message box appears, before the wizard returns to
        // Start.
        boxes.OnShow([&](const platform::MessageBoxRequest&) {
            pageAtBox = platform::FromQString(form->CurrentPage());
            return std::nullopt;
        });
        EXPECT_EQ(NextAndRead(), wsStart);
        ExpectBox(forms::tsCannotReadDevice, platform::ApplicationTitle());
        // The failure is reported while page Waiting still shows, then the wizard goes back to
        // Start.
        EXPECT_EQ(pageAtBox, "Waiting");
        ExpectStart();
        EXPECT_TRUE(PortFree()) << "the link still holds the port";
    }
}

TEST_F(Connecting, AFileThatFitsAsksForConfirmationAfterShowingPageWaitingFirst) {
    // A negative delay counts as none.
    Restart("Delay=-5\r\n");
    StartBox();
    UseFile(MakeFirmware({.name = "ZOR 2.1", .V1 = 2, .V2 = 1, .V3 = 0, .B = 7}));
    // What the box had heard when page "Waiting" was first painted.
    std::optional<std::string> heardAtPaint;
    // Notes the first paint of page Waiting. Returning false lets the page still paint itself.
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                onPaint();
            }
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (!heardAtPaint) {
            heardAtPaint = Commands();
        }
    };
    QWidget* waiting = form->Controls().Notebook->findChild<QWidget*>("Waiting");
    ASSERT_NE(waiting, nullptr);
    waiting->installEventFilter(&watch);

    EXPECT_EQ(NextAndRead(), wsInfo);
    waiting->removeEventFilter(&watch);
    ExpectNoBox();
    ASSERT_TRUE(heardAtPaint.has_value()) << "page Waiting was never painted";
    // No 'B' had been heard at the first paint, so page Waiting appeared before the first query
    // went out.
    EXPECT_EQ(heardAtPaint->find('B'), std::string::npos) << *heardAtPaint;
    // The queries, each asked until two answers agree, in their order.
    const std::string asked = Commands();
    // find gives npos for a missing letter, and npos is never less than a real position. With E
    // required to be present, this chain therefore holds only when B, C, D and E are all present
    // and in that order.
    EXPECT_LT(asked.find('B'), asked.find('C')) << asked;
    EXPECT_LT(asked.find('C'), asked.find('D')) << asked;
    EXPECT_LT(asked.find('D'), asked.find('E')) << asked;
    EXPECT_NE(asked.find('E'), std::string::npos) << asked;
    // The configured delay of -5 ends up as 0 on the link.
    EXPECT_EQ(form->Connection().Link().FDelay, 0u);

    EXPECT_EQ(form->CurrentPage(), "Info");
    EXPECT_TRUE(form->Controls().NextButton->isEnabled());
    EXPECT_TRUE(form->Controls().PrevButton->isEnabled());
    EXPECT_FALSE(form->Timer().isActive());
    EXPECT_FALSE(form->Controls().PortComboBox->isEnabled());
    EXPECT_TRUE(form->Controls().ConfirmLabel->isVisibleTo(form.get()));
    EXPECT_EQ(Text(form->Controls().ConfirmLabel), platform::LoadStr(forms::tsPressNextFirmware));
    EXPECT_FALSE(form->Controls().StatusLabel->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Controls().ProgressBar->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Controls().ProgressLabel->isVisibleTo(form.get()));
    ASSERT_NE(form->SelectedFile(), nullptr);
    // The selected file points into the loaded list itself; a single file is entry 0.
    EXPECT_EQ(form->SelectedFile(), &form->Files()[0]);
    EXPECT_TRUE(form->Connection().Identity().bootloader.IsValid());
    // The line runs at the fastest speed both sides take, not above the
    // configured one.
    EXPECT_GT(box->Baud(), 9600u);
    EXPECT_LE(box->Baud(), 230400u);

    // The link keeps the bootloader awake; Prev lets it go.
    PressPrev();
    ExpectStart();
    EXPECT_TRUE(PortFree());
}

TEST_F(Connecting, TheLineSpeedStaysWithinTheConfiguredBaudrate) {
    struct Row {
        std::int32_t baudrate;
        std::uint32_t expected;
    };
    // A negative setting allows no faster speed: the line stays at 9600.
    for (const Row& row : {Row{115200, 115200}, Row{100000, 57600}, Row{-1, 9600}}) {
        SCOPED_TRACE(row.baudrate);
        Restart("Baudrate=" + std::to_string(row.baudrate) + "\r\n");
        StartBox();
        UseFile(MakeFirmware());
        ASSERT_EQ(NextAndRead(), wsInfo);
        ExpectNoBox();
        EXPECT_EQ(box->Baud(), row.expected);
        // The pseudo-terminal's speed matches the box's, so both sides of the line switched.
        EXPECT_EQ(pty.PortSpeed(), row.expected);
        // Prev releases the port, so the next row's Restart and StartBox begin from Start.
        PressPrev();
    }
}

TEST_F(Connecting, TheConfirmationNamesWhatWillBeProgrammed) {
    struct Row {
        const char* name;
        TBootloaderFile file;
        std::string startMessage;
        std::string expected;
    };
    // An empty StartMessage picks the text by the file's kind; a combined file counts as firmware.
    // A configured text is shown as given, even for a data file.
    const Row rows[] = {
        {"data file", MakeData(), "", platform::LoadStr(forms::tsPressNextData)},
        {"combined file", MakeCombined(), "", platform::LoadStr(forms::tsPressNextFirmware)},
        {"configured text", MakeData(), "Press Next, then wait", "Press Next, then wait"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Restart("StartMessage=" + row.startMessage + "\r\n");
        StartBox();
        UseFile(row.file);
        ASSERT_EQ(NextAndRead(), wsInfo);
        ExpectNoBox();
        EXPECT_EQ(Text(form->Controls().ConfirmLabel), row.expected);
        EXPECT_TRUE(form->Controls().NextButton->isEnabled());
        PressPrev();
    }
}

TEST_F(Connecting, AFileThatDoesNotFitIsShownButCannotBeProgrammed) {
    // The box: M 0x12, firmware A 1.
    const tools::DeviceRanges otherBox{.MMin = 1, .MMax = 2};
    struct Row {
        const char* name;
        TBootloaderFile file;
        int message;
    };
    // Each row gets its own message: a firmware mismatch says tsFirmwareNotSupported, and every
    // data mismatch says tsDataNotCompatible.
    const Row rows[] = {
        {"firmware for another box", MakeFirmware({.device = otherBox}),
         forms::tsFirmwareNotSupported},
        {"data for another box", MakeData({.device = otherBox}), forms::tsDataNotCompatible},
        // A data file is checked against the firmware in the box.
        {"data for another firmware", MakeData({.AMin = 3, .AMax = 3}), forms::tsDataNotCompatible},
        {"combined file whose data does not fit its firmware",
         MakeCombined({.A = 1}, {.AMin = 3, .AMax = 3}), forms::tsDataNotCompatible},
    };
    // The form is kept across rows; each row ends with Prev, which takes the wizard back to Start.
    Restart("AutoConfirmation=1\r\n"); // no run may start by itself
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mark();
        StartBox();
        UseFile(row.file);
        ASSERT_EQ(NextAndRead(), wsInfo);
        ExpectBox(row.message, platform::ApplicationTitle());
        EXPECT_EQ(form->CurrentPage(), "Info");
        // Next stays off, so the misfit cannot be programmed, while Prev still leads back.
        EXPECT_FALSE(form->Controls().NextButton->isEnabled());
        EXPECT_TRUE(form->Controls().PrevButton->isEnabled());
        EXPECT_FALSE(form->Controls().ConfirmLabel->isVisibleTo(form.get()));
        // After a misfit the link keeps the port and stays at least lsReady. The enum is cast to
        // int to compare the order of states.
        EXPECT_FALSE(PortFree()) << "the link was closed";
        EXPECT_GE(form->Connection().LinkState(), static_cast<int>(lsReady));
        PressPrev();
        EXPECT_EQ(form->State(), wsStart);
    }

    // The data of a combined file is checked against the file's own
    // firmware, not the box's. It fits: without auto-confirmation the user
    // is asked to press Next.
    Restart();
    Mark();
    StartBox();
    UseFile(MakeCombined({.A = 3}, {.AMin = 3, .AMax = 3}));
    ASSERT_EQ(NextAndRead(), wsInfo);
    ExpectNoBox();
    EXPECT_TRUE(form->Controls().NextButton->isEnabled());
}

TEST_F(Connecting, FromAnArchiveTheFirstFileThatFitsIsChosen) {
    StartBox();
    const tools::DeviceRanges otherBox{.MMin = 1, .MMax = 2};
    // The misfit is first in the archive, so choosing entry 1 shows the search skips entries that
    // do not fit.
    const TBootloaderFile misfit = MakeFirmware({.name = "other", .device = otherBox});
    const TBootloaderFile fit = MakeFirmware({.name = "ours", .V1 = 3});
    UseArchive({misfit, fit, MakeFirmware({.name = "ours too"})});
    ASSERT_EQ(NextAndRead(), wsInfo);
    ExpectNoBox();
    ASSERT_EQ(form->Files().size(), 3u);
    EXPECT_EQ(form->SelectedFile(), &form->Files()[1]);
    // The label joins the file's name with its four version numbers; here V1 is 3 and the rest 0.
    EXPECT_EQ(Text(form->Controls().NewFirmwareLabel), "ours V3.0.0.0");
    PressPrev();

    // None fits: the first is shown, and the check says why.
    StartBox();
    UseArchive({misfit, MakeFirmware({.name = "other too", .device = otherBox})});
    ASSERT_EQ(NextAndRead(), wsInfo);
    // With no entry fitting, entry 0 is selected and its own check message explains why.
    EXPECT_EQ(form->SelectedFile(), &form->Files()[0]);
    EXPECT_EQ(Text(form->Controls().NewFirmwareLabel), "other V1.0.0.0");
    ExpectBox(forms::tsFirmwareNotSupported, platform::ApplicationTitle());
}

TEST_F(Connecting, PageInfoShowsTheBoxAndTheFile) {
    struct Row {
        const char* name;
        std::string deviceInfo;   // the box's 'C' reply
        std::string firmwareInfo; // the box's 'E' reply
        TBootloaderFile file;
        bool noRegistry;
        std::string serial, firmware, newFirmware, dataSet;
    };
    // 3661 seconds is one hour, one minute and one second after a whole day of 86400.
    const std::uint32_t stamp = 86400 + 3661; // 2000-01-02 01:01:01
    // The hex N field is shown as a signed 32-bit number: ffffffff gives -1, 1f4 gives 500 and
    // 7fffffff gives 2147483647. The firmware reply's hex parts V1.a.3 with B4 show as V1.10.3.4.
    const Row rows[] = {
        {"all bits of the serial number", "R M12 H3 F1 V2 D0 C1 I0 Nffffffff T7",
         "R A1 F2 V1.a.3 B4 D5", MakeFirmware({.name = "New", .V1 = 2, .V2 = 11, .V3 = 3, .B = 9}),
         false, "-1", "ZOR V1.10.3.4", "New V2.11.3.9", ""},
        {"box without a firmware to show", "R M12 H3 F1 V2 D0 C1 I0 N1f4 T7",
         "R A1 F2 V1.a.3 B4 D0", MakeData({.title = "Summer set", .timeStamp = stamp}), false,
         "500", "", "", "Summer set (2000-01-02 01:01:01)"},
        {"data set without a time", "R M12 H3 F1 V2 D0 C1 I0 N7fffffff T7", "R A1 F2 V1.a.3 B4 D5",
         MakeCombined({.name = "Both"}, {.title = "Winter set"}), false, "2147483647",
         "ZOR V1.10.3.4", "Both V1.0.0.0", "Winter set"},
        {"-z hides the data set", "R M12 H3 F1 V2 D0 C1 I0 N1 T7", "R A1 F2 V1.a.3 B4 D5",
         MakeData({.title = "Summer set", .timeStamp = stamp}), true, "1", "ZOR V1.10.3.4", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartBox();
        // The replies are set before the wizard is started and connects, so the first reading
        // already gets them.
        box->With([&](sim::BoxProtocol& p) {
            p.Override('C', sim::Reply::Line(row.deviceInfo));
            p.Override('E', sim::Reply::Line(row.firmwareInfo));
        });
        // The -z row hides the data set on page Info even though the file has one.
        Restart("", row.noRegistry ? std::vector<std::string>{"-z"} : std::vector<std::string>{});
        UseFile(row.file);
        ASSERT_EQ(NextAndRead(), wsInfo);
        ExpectNoBox();
        EXPECT_EQ(Text(form->Controls().SerialNumberLabel), row.serial);
        EXPECT_EQ(Text(form->Controls().FirmwareLabel), row.firmware);
        EXPECT_EQ(Text(form->Controls().NewFirmwareLabel), row.newFirmware);
        EXPECT_EQ(Text(form->Controls().DataSetLabel), row.dataSet);
        // Label9 stays visible in every row. Label10 and Label11 follow whether their value is
        // empty.
        EXPECT_TRUE(form->Controls().Label9->isVisibleTo(form.get()));
        EXPECT_EQ(form->Controls().Label10->isVisibleTo(form.get()), !row.newFirmware.empty());
        EXPECT_EQ(form->Controls().Label11->isVisibleTo(form.get()), !row.dataSet.empty());
        PressPrev();
    }
}

TEST_F(Connecting, PortAndFileAreRememberedUnlessForbidden) {
    const std::string file = files_ / "fw.bin";
    WriteFile(file, Bytes(MakeFirmware()));
    const std::string other = files_ / "other.bin";
    WriteFile(other, Bytes(MakeData()));
    struct Row {
        const char* name;
        std::string config; // lines of section "Settings"
        std::vector<std::string> arguments;
        bool cfgFileRemembered;      // an earlier conversion stored "earlier.ini"
        std::function<void()> setUp; // what the user does on page "Start"
        std::string port, file, item;
        std::string cfgFile = "<none>";
    };
    auto typeFile = [&] {
        // The path is typed with a blank before and after it. The expected stored File keeps both
        // blanks, so the typed text is stored as it stands.
        form->Controls().FileNameEdit->setText(platform::PathToQString(" " + file + " "));
    };
    auto chooseSecond = [&] { form->Controls().FileNameComboBox->setCurrentIndex(1); };
    // A File value naming a section turns the file edit into a list of that section's items. With
    // one item there is nothing to choose and no Item is stored.
    const std::string twoItems = "File=[Items]\r\n[Items]\r\nFirst=fw.bin\r\nSecond=other.bin\r\n";
    const std::string oneItem = "File=[One]\r\n[One]\r\nOnly=other.bin\r\n";
    // Rows and results: -z stores nothing at all; a remembered CfgFile stays stored beside Port
    // and File; choosing an item stores Item but no File.
    const Row rows[] = {
        {"the file edit", "", {}, false, typeFile, pty.PortName(), " " + file + " ", "<none>"},
        {"-z", "", {"-z"}, true, typeFile, "<none>", "<none>", "<none>"},
        {"a remembered parameter set",
         "",
         {},
         true,
         typeFile,
         pty.PortName(),
         " " + file + " ",
         "<none>",
         "earlier.ini"},
        {"an item", twoItems, {}, false, chooseSecond, pty.PortName(), "<none>", "Second"},
        {"one fixed item", oneItem, {}, false, [] {}, pty.PortName(), "<none>", "<none>"},
    };
    const std::string store = config_.Path() + "/quillon";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartBox();
        // Removed before the row so only the remembered CfgFile, if any, is present when the form
        // starts.
        std::filesystem::remove_all(store);
        if (row.cfgFileRemembered) {
            RememberCfgFile("earlier.ini");
        }
        Restart(row.config, row.arguments);
        // The start reads the remembered set, and only when one was stored.
        ASSERT_EQ(form->LastCfgFile(), row.cfgFileRemembered ? "earlier.ini" : "");
        // What is checked below is what this connection stores.
        std::filesystem::remove_all(store);
        row.setUp();
        ASSERT_EQ(NextAndRead(), wsInfo);
        ExpectNoBox();
        EXPECT_EQ(Stored("Port"), row.port);
        EXPECT_EQ(Stored("File"), row.file);
        EXPECT_EQ(Stored("Item"), row.item);
        EXPECT_EQ(Stored("CfgFile"), row.cfgFile);
        PressPrev();
    }
    // The item chosen is the file loaded.
    EXPECT_EQ(BlockBytes(form->Files()[0].DataBlocks), BlockBytes(MakeData().DataBlocks));
}

// The parameter-set conversion as the window runs it.
class Converting : public Connecting {
protected:
    void SetUp() override {
        Connecting::SetUp();
        // The parameter set carries a Settings section with an Id line. data.dat is a valid data
        // file the fake converters can copy; combined.bin holds both firmware and data.
        WriteFile(files_ / "set.ini", "[Settings]\nId=x\n");
        WriteFile(files_ / "data.dat", Bytes(MakeData({.pages = {0xDD}, .fill = 0x11})));
        WriteFile(files_ / "combined.bin", Bytes(MakeCombined()));
    }

    // The wizard started afresh with the keys of cfg in its configuration
    // file.
    void Configure() {
        std::string body;
        // std::map iterates in key order, so the lines always come out sorted by key, each ended
        // with CRLF.
        for (const auto& [key, value] : cfg) {
            body += key + "=" + value + "\r\n";
        }
        Restart(body);
    }

    // A converter made of a shell script; $1 is the parameter set, $2 the
    // result file.
    void FakeConverter(const std::string& body) {
        const std::string program = files_ / "conv";
        WriteFile(program, "#!/bin/sh\n" + body + "\n");
        // Without the execute bit the script could not be started as a converter.
        chmod(program.c_str(), 0755);
        cfg["CfgPrg"] = program;
    }
    // The data file's path is single-quoted and the result path double-quoted, so paths with
    // blanks still work in the shell.
    std::string CopiesDataFile() { return "cp '" + (files_ / "data.dat") + "' \"$2\""; }

    // The configuration the conversion tests start from: mode 1, the set
    // beside the program, identified in its section "Settings".
    std::map<std::string, std::string> BaseConfig() const {
        return {{"CfgMode", "1"}, {"CfgIdSection", "Settings"}, {"CfgFile", files_ / "set.ini"}};
    }
    // Initialized from BaseConfig during construction; files_ is already set then, because the
    // base class is built first. Each test changes its own copy.
    std::map<std::string, std::string> cfg = BaseConfig();
};

TEST_F(Converting, TheRealConverterAddsTheDataSectionAndTheSetIsRemembered) {
    // sennox's data is for boxes of model 1 with hardware 20041001 or 20041002.
    sim::BoxConfig config;
    config.identity.deviceInfo = "R M1 H131cd29 F1 V2 D0 C1 I0 N1f4 T7";
    StartBox(config);
    // No CfgFile, so the wizard asks for the set through the file dialog, answered with the
    // example set below.
    cfg["CfgPrg"] = tools::BinDir() + "/sennox";
    cfg.erase("CfgFile");
    cfg["CfgId"] = "{6CA2B223-69BD-45dc-B27D-3D22763EEC06}";
    cfg["CfgCaption"] = "Choose the bike";
    Configure();
    const std::string set = tools::SourceDir() + "/examples/road-bike-gsf.ini";
    // The fake dialog will answer its next request with this path.
    dialogs.Choose(set);
    // sennox's data is for firmware A 1 build 1.
    UseFile(MakeFirmware({.A = 1, .B = 1}));
    ASSERT_EQ(NextAndRead(), wsInfo);
    ExpectNoBox();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().title, "Choose the bike");
    ASSERT_NE(form->SelectedFile(), nullptr);
    EXPECT_TRUE(form->SelectedFile()->HasFirmware());
    EXPECT_TRUE(form->SelectedFile()->HasData());
    EXPECT_FALSE(Text(form->Controls().DataSetLabel).empty());
    // The chosen set becomes LastCfgFile and is stored, so the next start offers it.
    EXPECT_EQ(form->LastCfgFile(), set);
    EXPECT_EQ(Stored("CfgFile"), set);
    EXPECT_EQ(Text(form->Controls().ConfirmLabel), platform::LoadStr(forms::tsPressNextFirmware));
}

TEST_F(Converting, EachFailureOfTheConversionHasItsMessageAndStaysOnStart) {
    // No box: a conversion that works goes on to page "Start2".
    ASSERT_EQ(mkfifo((files_ / "pipe.ini").c_str(), 0644), 0);
    std::filesystem::create_directory(files_ / "folder.ini");
    struct Row {
        const char* name;
        std::function<void()> setUp;
        // In the working rows no box is running, so the wizard stays in wsConnecting after a
        // successful conversion.
        int message;             // 0: the conversion works
        bool remembered = false; // the converter's result loaded
    };
    const Row rows[] = {
        {"converter fails but leaves a valid data file",
         [&] { FakeConverter(CopiesDataFile() + "; exit 3"); }, 0},
        {"converter writes garbage", [&] { FakeConverter("echo garbage > \"$2\""); },
         forms::tsConfigFileInvalid},
        {"converter writes nothing", [&] { FakeConverter("exit 0"); }, forms::tsConfigFileInvalid},
        {"converter removes its result file", [&] { FakeConverter("rm -f \"$2\""); },
         forms::tsConfigFileInvalid},
        {"converted file whose firmware cannot be merged",
         [&] { FakeConverter("cp '" + (files_ / "combined.bin") + "' \"$2\""); },
         forms::tsConfigFileInvalid, true},
        {"no converter configured", [&] { cfg.erase("CfgPrg"); }, forms::tsNoConverter},
        {"converter path names a folder", [&] { cfg["CfgPrg"] = files_.Path(); },
         forms::tsConfigFileInvalid},
        {"parameter set without the identification",
         [&] {
             FakeConverter(CopiesDataFile());
             // The set's Settings section holds no matching CfgId.
             cfg["CfgId"] = "other";
         },
         forms::tsConfigFileInvalid},
        {"parameter set is a folder",
         [&] {
             FakeConverter(CopiesDataFile());
             cfg["CfgFile"] = files_ / "folder.ini";
         },
         forms::tsConfigFileInvalid},
        {"parameter set is a named pipe",
         [&] {
             FakeConverter(CopiesDataFile());
             cfg["CfgFile"] = files_ / "pipe.ini";
         },
         forms::tsConfigFileInvalid},
        {"no temporary folder",
         [&] {
             FakeConverter(CopiesDataFile());
             // A relative TMPDIR counts as no temporary folder at all.
             tmpdir_.Set("relative/tmp");
         },
         forms::tsNoTempFolder},
        {"no temporary file name",
         [&] {
             FakeConverter(CopiesDataFile());
             // An absolute folder that does not exist gives no temporary file name, a different
             // message from the relative case.
             tmpdir_.Set(files_ / "no such folder");
         },
         forms::tsNoTempName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mark();
        cfg = BaseConfig();
        // Each row starts with "earlier.ini" remembered, so a failed conversion can be seen to
        // leave it alone.
        RememberCfgFile("earlier.ini");
        row.setUp();
        Configure();
        UseFile(MakeFirmware());
        PressNext();
        // TMPDIR is set back right after Next, so later rows and TearDown use the checked folder.
        tmpdir_.Set(tmp_.Path());
        if (row.message == 0) {
            ExpectNoBox();
            EXPECT_EQ(form->State(), wsConnecting);
            ASSERT_EQ(form->Files().size(), 1u);
            EXPECT_TRUE(form->Files()[0].HasData());
            EXPECT_EQ(form->LastCfgFile(), S().FCfgFile);
            PressPrev();
        } else {
            ExpectBox(row.message, platform::ApplicationTitle());
            EXPECT_EQ(form->LastCfgFile(), row.remembered ? S().FCfgFile : "earlier.ini");
            EXPECT_TRUE(PortFree());
        }
        ExpectStart();
        // Each row, failed or not, must leave no temporary file behind.
        EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path())) << "a temporary file was left";
    }

    // The user cancels the choice of the parameter set: nothing is said.
    // The remembered set is gone, so the dialog starts beside the program.
    Mark();
    cfg = BaseConfig();
    FakeConverter(CopiesDataFile());
    cfg.erase("CfgFile");
    // The remembered set does not exist, so the dialog cannot start at it.
    RememberCfgFile(files_ / "gone.ini");
    Configure();
    UseFile(MakeFirmware());
    dialogs.Cancel();
    PressNext();
    ASSERT_EQ(dialogs.Count(), 1u);
    // The dialog then opens in the program's folder with a wildcard name.
    EXPECT_EQ(dialogs.Last().initialFolder, files_.Path() + "/");
    EXPECT_EQ(dialogs.Last().fileName, "*.ini");
    EXPECT_EQ(dialogs.Last().defaultExtension, "ini");
    EXPECT_EQ(dialogs.Last().filter, "Configuration Files (*.ini)|*.ini|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs.Last().mode, platform::FileDialogMode::Open);
    ExpectNoBox();
    ExpectStart();

    // A remembered set that exists: the dialog starts at it.
    RememberCfgFile(files_ / "set.ini");
    Configure();
    UseFile(MakeFirmware());
    dialogs.Cancel();
    PressNext();
    // The count is two because the dialogs from this test keep adding up.
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Last().initialFolder, files_.Path() + "/");
    EXPECT_EQ(dialogs.Last().fileName, "set.ini");
    ExpectNoBox();
    ExpectStart();
}

TEST_F(Converting, ModeTwoReplacesTheDataOfACombinedFileModeOneKeepsIt) {
    const std::string marker = files_ / "converter-ran";
    // The marker file shows whether the converter ran at all.
    FakeConverter("touch '" + marker + "'; " + CopiesDataFile());
    Configure();
    const TBootloaderFile combined = MakeCombined({}, {.pages = {0x40}, .fill = 0x22});
    UseFile(combined);

    PressNext();
    ExpectNoBox();
    // No box is running, so the wizard waits in wsConnecting and the loaded file can be inspected
    // there.
    ASSERT_EQ(form->State(), wsConnecting);
    // In mode 1 a file that already holds data is not converted, and its own data stays.
    EXPECT_FALSE(std::filesystem::exists(marker)) << "mode 1 converted for a file with data";
    EXPECT_EQ(BlockBytes(form->Files()[0].DataBlocks), BlockBytes(combined.DataBlocks));
    PressPrev();

    cfg["CfgMode"] = "2";
    Configure();
    UseFile(combined);
    PressNext();
    ExpectNoBox();
    ASSERT_EQ(form->State(), wsConnecting);
    // In mode 2 the converter runs even for a combined file. Its result replaces the data and the
    // firmware stays.
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_TRUE(form->Files()[0].HasFirmware());
    EXPECT_EQ(BlockBytes(form->Files()[0].DataBlocks),
              BlockBytes(MakeData({.pages = {0xDD}, .fill = 0x11}).DataBlocks));
    PressPrev();
}

} // namespace
