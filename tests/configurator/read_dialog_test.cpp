// "Read settings from ZOR box" against the simulated box in report mode: the
// main window as the program makes it, the read dialog driven as a user
// drives it, and the editor afterwards.
#include "configurator/main_form.h"
#include "configurator/read_form.h"
#include "library/serial_io.h"
#include "sim/simulated_box.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/modal_box.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using platform::MessageAnswer;
using zor_test::Eventually;
using zor_test::OnModalBox;
using zor_test::ZorStart;

// Returns the label's text property as the dialog set it; Shown below goes through the
// accessibility layer instead, which is where markup handling would show.
std::string Text(const QLabel* label) {
    return platform::FromQString(label->text());
}

// What a label shows, as a screen reader reads it out.
std::string Shown(QLabel* label) {
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
    // A label without an accessibility interface yields an empty string, so the comparison fails
    // instead of dereferencing null.
    return shown != nullptr ? platform::FromQString(shown->text(QAccessible::Name)) : "";
}

// Report mode on and every other box setting at its default: the box streams its six kinds, which
// the dialog needs to enable OK.
sim::BoxConfig Reporting() {
    sim::BoxConfig config;
    config.reports.on = true;
    return config;
}

// ZOR with a box on ttyUSB0 as its chosen port.
struct ReadingZor {
    // Order matters: the box is created on the environment's devices before the port and ZOR
    // settings are stored, and the window is shown last, so it starts with ttyUSB0 present and
    // chosen. autoUpdate is stored as 1 or 0 under AutoUpdatePort.
    explicit ReadingZor(sim::BoxConfig config = Reporting(), bool autoUpdate = false) {
        box = std::make_unique<sim::SimulatedBox>(start.env.Devices(), "ttyUSB0", config);
        start.StorePort("ttyUSB0");
        start.StoreZor({{"AutoUpdatePort", autoUpdate ? 1u : 0u}});
        form = start.Show();
    }
    // The user asks for a reading (the tool button).
    void Read() { QTest::mouseClick(form->ToolButtons().ReadToolButton, Qt::LeftButton); }

    // Declared first so it is destroyed last: members are destroyed in reverse order, so the form
    // goes before the box, and the box before the environment whose devices it uses.
    ZorStart start;
    std::unique_ptr<sim::SimulatedBox> box;
    std::unique_ptr<zor::TMainForm> form;
};

// What the editor shows and the level after the example set was opened.
struct Editor {
    std::string state;
    zor::TDetailLevel level;
};
// Opens the example set in its own short-lived window and keeps only the editor text and detail
// level, the reference that a set read from the box is compared with.
Editor OpenedExample() {
    ZorStart start;
    auto form = start.Show({start.Example("road-bike-gsf.ini")});
    return {zor_test::EditorState(*form), form->ShownLevel()};
}

// The editor's lines without the description.
std::string WithoutDescription(std::string state) {
    // Drops everything up to and including the first line break; with no break, find gives npos
    // and npos + 1 wraps to 0, so the whole string is kept.
    return state.substr(state.find('\n') + 1);
}

// One modal run checks the dialog twice: first as it opens, while it waits, and then once OK has
// been enabled by the arrival of all six kinds.
TEST(ReadDialog, OkComesAfterTheSixKindsAndLoadsTheBoxsSetAsANewModifiedSet) {
    ReadingZor zor;
    bool waited = false;
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        const auto& c = form.Controls();
        EXPECT_EQ(form.windowTitle(), "Read settings from ZOR box");
        EXPECT_EQ(Text(c.PortLabel), "ttyUSB0");
        // Centred on the main window.
        const QRect main = zor.form->frameGeometry();
        // Integer centring: a main window at left 100 and 1000 wide, with a 400-wide dialog, gives
        // 100 + 500 - 200 = 600.
        EXPECT_EQ(form.frameGeometry().left(), main.left() + main.width() / 2 - form.width() / 2);
        EXPECT_EQ(form.frameGeometry().top(), main.top() + main.height() / 2 - form.height() / 2);
        // Recorded rather than asserted, so the waiting state is read before Eventually runs the
        // event loop; the check after the dialog closes reports it.
        waited = !c.OkButton->isEnabled() && Text(c.SerialNumberLabel) == "n/a" &&
                 Text(c.FirmwareLabel) == "n/a" && Text(c.DescriptionLabel) == "n/a" &&
                 c.InfoLabel->isVisible();
        ASSERT_TRUE(Eventually([&] { return c.OkButton->isEnabled(); }));
        EXPECT_EQ(Text(c.SerialNumberLabel), "500");
        EXPECT_EQ(Text(c.FirmwareLabel), "ZOR V1.10.3.4");
        EXPECT_EQ(Text(c.DescriptionLabel), "Road 4 cyl");
        EXPECT_FALSE(c.InfoLabel->isVisible());
        EXPECT_TRUE(c.OkButton->hasFocus());
        EXPECT_FALSE(form.Listening()) << "the port is closed once the six have come";
        EXPECT_FALSE(form.TimerActive());
        QTest::keyClick(&form, Qt::Key_Return); // OK is the default button
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
    EXPECT_TRUE(waited) << "the dialog did not start waiting with n/a and OK disabled";
    // No message box at all: the editor was unmodified, so there was no save question, and loading
    // gave no error.
    EXPECT_EQ(zor.start.boxes.Count(), 0u);
    EXPECT_TRUE(zor.form->Modified());
    // An empty current file marks the loaded set as new, tied to no path.
    EXPECT_EQ(zor.form->CurrentFile(), "");
    const Editor example = OpenedExample();
    // The first line, the description, is checked separately against the box's text below, so only
    // the lines after it must match the example.
    EXPECT_EQ(WithoutDescription(zor_test::EditorState(*zor.form)),
              WithoutDescription(example.state));
    EXPECT_EQ(platform::FromQString(zor.form->Controls().DescriptionEdit->text()), "Road 4 cyl");
    EXPECT_EQ(zor.form->ShownLevel(), example.level);
}

// The box's set is a new one: saved, it carries nothing of the file that
// was open before it (the converter's keys and sections belong to that file).
TEST(ReadDialog, TheBoxsSetCarriesNothingOfTheFileOpenBeforeIt) {
    ReadingZor zor;
    const std::string lever = zor.start.Example("gear-lever.ini");
    // Opening the gear-lever example first gives the editor a file whose keys and sections could
    // leak into the next save.
    zor_test::OpenWithDialog(zor.start, *zor.form, lever);
    ASSERT_EQ(zor.form->CurrentFile(), lever);
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        ASSERT_TRUE(Eventually([&] { return form.Controls().OkButton->isEnabled(); }));
        QTest::keyClick(&form, Qt::Key_Return);
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
    ASSERT_EQ(zor.form->CurrentFile(), "");

    const std::string path = zor.start.Files() + "/box.ini";
    zor.start.dialogs.Choose(path);
    zor.form->Controls().Save->trigger(); // a set without a file asks for one
    ASSERT_EQ(zor.form->CurrentFile(), path);
    const std::string saved = tools::ReadFile(path);
    // The saved file uses CR LF line ends, so the description line is searched for with them.
    EXPECT_NE(saved.find("Comment=Road 4 cyl\r\n"), std::string::npos) << saved;
    // Neither name from the earlier file may appear anywhere in the saved text.
    EXPECT_EQ(saved.find("GearLever"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Title"), std::string::npos) << saved;
}

TEST(ReadDialog, CancelLeavesTheEditorAndItsModifiedMarkAsTheyWere) {
    // Runs once with an edited, unsaved editor and once untouched; the edited run queues a No
    // answer for the save question the read asks first.
    for (const bool typed : {true, false}) {
        ReadingZor zor;
        if (typed) {
            zor_test::TypeDescription(*zor.form, " and more");
            ASSERT_TRUE(zor.form->Modified());
            zor.start.boxes.Answer(MessageAnswer::No); // do not save
        }
        const std::string before = zor_test::EditorState(*zor.form);
        const bool modified = zor.form->Modified();
        OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
            ASSERT_TRUE(Eventually([&] { return form.Controls().OkButton->isEnabled(); }));
            QTest::mouseClick(form.Controls().CancelButton, Qt::LeftButton);
        });
        zor.Read();
        ASSERT_TRUE(dialog.Done());
        // The edited run shows exactly one box, the save question; the untouched run shows none.
        EXPECT_EQ(zor.start.boxes.Count(), typed ? 1u : 0u) << "the save question";
        EXPECT_EQ(zor_test::EditorState(*zor.form), before);
        EXPECT_EQ(zor.form->Modified(), modified);
    }
}

TEST(ReadDialog, EscapeWhileWaitingClosesTheDialogAndItsPort) {
    ReadingZor zor;
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        // Escape is pressed at once, while the reader still holds the port and before any reports
        // could enable OK.
        EXPECT_TRUE(form.Listening());
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
    // The port is free again: the dialog's reader gave it back.
    TSerialIO port;
    EXPECT_TRUE(port.Open("ttyUSB0"));
}

// Both boxes must leave OK disabled: one that sends nothing and one whose short report cycle is
// never read.
TEST(ReadDialog, ASilentBoxOrOneWhoseCycleStaysBelowTheThresholdNeverEnablesOk) {
    sim::BoxConfig silent; // in its bootloader: it says nothing
    sim::BoxConfig shortCycle = Reporting();
    // A longer pause between cycles, with short texts for four kinds, keeps each cycle small
    // before its pause.
    shortCycle.reports.pauseMs = 700;
    shortCycle.reports.text = {
        {'M', "M1 N2"}, {'A', "A1 V1.2.3"}, {'C', "Cx"}, {'S', "Sba9f-0001"}};
    for (const sim::BoxConfig& config : {silent, shortCycle}) {
        ReadingZor zor(config);
        OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
            // The dialog listens on the port; the reporting box has begun its
            // fourth cycle, so three whole ones have come with their pauses;
            // then the dialog's next checks see what came.
            ASSERT_TRUE(Eventually([&] { return form.Listening(); }));
            // The silent box has reports off, so there are no cycles to wait for.
            if (config.reports.on) {
                ASSERT_TRUE(Eventually([&] {
                    return zor.box->With([](sim::BoxProtocol& p) { return p.ReportCycles(); }) >= 4;
                }));
            }
            // 1200 ms of event processing gives the dialog's checks time to act on whatever came;
            // OK must still be off afterwards.
            test_support::ProcessEventsFor(1200ms);
            EXPECT_TRUE(form.Listening());
            EXPECT_FALSE(form.Controls().OkButton->isEnabled());
            EXPECT_EQ(Text(form.Controls().SerialNumberLabel), "n/a");
            QTest::mouseClick(form.Controls().CancelButton, Qt::LeftButton);
        });
        zor.Read();
        ASSERT_TRUE(dialog.Done());
        // Cancelled without a reading, the untouched editor stays unmodified.
        EXPECT_FALSE(zor.form->Modified());
    }
}

TEST(ReadDialog, APortThatVanishesWhileTheDialogWaitsEndsTheReaderWithoutAHang) {
    sim::BoxConfig config = Reporting();
    config.reports.kinds = "TMAN"; // never all six
    ReadingZor zor(config);
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        // Waits until the N kind has arrived, so the reader is working on the port when it
        // disappears.
        ASSERT_TRUE(Eventually([&] { return !form.Slot(mkN).empty(); }));
        zor.box->Box().Disappear();
        ASSERT_TRUE(Eventually([&] { return zor.box->Box().Gone(); }));
        // The event loop must keep running after the port is gone; OK stays off and Cancel still
        // closes the dialog.
        test_support::ProcessEventsFor(1200ms);
        EXPECT_FALSE(form.Controls().OkButton->isEnabled());
        QTest::mouseClick(form.Controls().CancelButton, Qt::LeftButton);
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
    EXPECT_FALSE(zor.form->Modified());
}

TEST(ReadDialog, ThePortChosenByTheAutomaticUpdateMovesTheReader) {
    sim::BoxConfig silent;
    ReadingZor zor(silent, /*autoUpdate=*/true);
    std::unique_ptr<sim::SimulatedBox> second;
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        const auto& c = form.Controls();
        // The dialog starts on the stored port even though nothing reports there.
        EXPECT_EQ(form.ListeningPort(), "ttyUSB0");
        // A reporting box appears on a second port while the dialog waits; with automatic update
        // on, the dialog must move its reader there.
        second =
            std::make_unique<sim::SimulatedBox>(zor.start.env.Devices(), "ttyUSB1", Reporting());
        ASSERT_TRUE(Eventually([&] { return c.OkButton->isEnabled(); }));
        EXPECT_EQ(Text(c.PortLabel), "ttyUSB1");
        EXPECT_EQ(form.PortName(), "ttyUSB1");
        EXPECT_EQ(Text(c.SerialNumberLabel), "500");
        QTest::mouseClick(c.OkButton, Qt::LeftButton);
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
    // After OK the main window takes the dialog's port as its own.
    EXPECT_EQ(zor.form->Port(), "ttyUSB1");
    EXPECT_TRUE(zor.form->Modified());
}

TEST(ReadDialog, APortInUseIsReportedWithItsNameAndNoDialog) {
    ReadingZor zor;
    TSerialIO holder;
    // Another serial object holds the port open, so the read cannot open it.
    ASSERT_TRUE(holder.Open("ttyUSB0"));
    zor.Read();
    // One message box captioned with the port name; no OnModalBox is set up, since no dialog may
    // appear.
    ASSERT_EQ(zor.start.boxes.Count(), 1u);
    EXPECT_EQ(zor.start.boxes.Last().caption, "ttyUSB0");
    EXPECT_FALSE(zor.form->Modified());
}

TEST(ReadDialog, SettingsOfAnotherVersionAreAnInvalidConfiguration) {
    // Untouched, and changed with the save question answered No: the
    // editor keeps the user's set, and with it the mark of its changes.
    for (const bool typed : {false, true}) {
        sim::BoxConfig config = Reporting();
        // Replaces the box's S text; all six kinds still arrive and OK is enabled, but loading the
        // set then fails.
        config.reports.text['S'] = "Sba9f-0002 C07 R03 N01";
        ReadingZor zor(config);
        if (typed) {
            zor_test::TypeDescription(*zor.form, " and more");
            zor.start.boxes.Answer(MessageAnswer::No); // do not save
        }
        const std::string before = zor_test::EditorState(*zor.form);
        OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
            ASSERT_TRUE(Eventually([&] { return form.Controls().OkButton->isEnabled(); }));
            QTest::mouseClick(form.Controls().OkButton, Qt::LeftButton);
        });
        zor.Read();
        ASSERT_TRUE(dialog.Done());
        // The edited run adds the save question before the error, hence two boxes instead of one.
        ASSERT_EQ(zor.start.boxes.Count(), typed ? 2u : 1u);
        EXPECT_EQ(zor.start.boxes.Last().text, "Invalid configuration!");
        EXPECT_EQ(zor.start.boxes.Last().caption, "ZOR");
        EXPECT_EQ(zor_test::EditorState(*zor.form), before);
        // The modified mark is set only in the edited run, kept from the user's own change.
        EXPECT_EQ(zor.form->Modified(), typed);
    }
}

TEST(ReadDialog, TheBoxsTextsAreShownAsTheyCameEvenWhenTheyLookLikeMarkup) {
    sim::BoxConfig config = Reporting();
    // Tag-like texts; the labels must present them literally, as a screen reader reads them, not
    // as formatting.
    config.reports.text['N'] = "N<i>ZOR</i>";
    config.reports.text['C'] = "C<b>Road</b> 4 cyl";
    ReadingZor zor(config);
    OnModalBox<zor::TReadForm> dialog([&](zor::TReadForm& form) {
        const auto& c = form.Controls();
        ASSERT_TRUE(Eventually([&] { return c.OkButton->isEnabled(); }));
        // The firmware label drops the N tag letter and appends the version.
        EXPECT_EQ(Shown(c.FirmwareLabel), "<i>ZOR</i> V1.10.3.4");
        EXPECT_EQ(Shown(c.DescriptionLabel), "<b>Road</b> 4 cyl");
        QTest::mouseClick(c.CancelButton, Qt::LeftButton);
    });
    zor.Read();
    ASSERT_TRUE(dialog.Done());
}

} // namespace
