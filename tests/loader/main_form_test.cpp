// TORVIK's wizard window as a user meets it: the form, the states and what
// Prev, Cancel, Escape, Enter and the close box do in each, the file
// browser, closing with an open connection to a simulated box, and a close
// that comes while a handler pumps events.
#include "forms/torvik_strings.h"
#include "loader/main_form.h"
#include "loader/wizard_fonts.h"
#include "platform/app_title.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/sim/pty_pair.h"
#include "tests/sim/sim_box.h"
#include "tests/support/caption_fit.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/file_contents.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::ScopedEnv;

using platform::MessageButtons;
using platform::MessageIcon;

// Generous: the machine is shared and the tests run under sanitizers.
constexpr int kWaitMs = 30000;

class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        form = start.Show();
        closedSpy = std::make_unique<QSignalSpy>(form.get(), &TMainForm::WindowClosed);
    }
    void TearDown() override {
        if (!form->Closed()) {
            form->close();
        }
        closedSpy.reset();
        form.reset();
    }

    // The wizard in state s, with the controls of situation (as the later
    // steps of the wizard leave them).
    void Enter(TWizardState s, TWizardSituation situation) {
        form->ShowSituation(situation);
        form->FState = s;
    }

    QString Text(int id) { return platform::ToQString(platform::LoadStr(id)); }

    // The program stands alone in its folder; the machine has no serial port.
    wizard_test::WizardStart start;
    const test_support::TempDir& program_ = start.Folder();
    test_support::FakeMessageBoxes& boxes = start.boxes;
    test_support::FakeFileDialogs& dialogs = start.dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<QSignalSpy> closedSpy;
};

TEST_F(Wizard, FormHoldsEveryControlWhereTheDesignPutsIt) {
    struct Place {
        const char* name;
        const char* parent;
        QRect geometry;
    };
    // Controls sit exactly as designed; labels that size themselves to
    // their caption start where designed and may reach further.
    const Place controls[] = {
        {"GroupBox1", "TMainForm", {16, 16, 465, 97}},
        {"PortComboBox", "GroupBox1", {88, 24, 97, 21}},
        {"FileNameEdit", "GroupBox1", {88, 56, 329, 21}},
        {"FileNameButton", "GroupBox1", {416, 56, 25, 21}},
        {"FileNameComboBox", "GroupBox1", {88, 56, 353, 21}},
        {"GroupBox2", "TMainForm", {16, 128, 465, 161}},
        {"Notebook", "GroupBox2", {8, 16, 449, 129}},
        {"NextButton", "TMainForm", {120, 312, 90, 25}},
        {"CancelButton", "TMainForm", {392, 312, 90, 25}},
        {"PrevButton", "TMainForm", {16, 312, 90, 25}},
        {"Label6", "Start2", {0, 56, 449, 20}},
        {"Label7", "Waiting", {0, 56, 449, 33}},
        {"ConfirmLabel", "Info", {0, 104, 449, 24}},
        {"StatusLabel", "Info", {0, 104, 449, 22}},
        {"ProgressBar", "Info", {96, 96, 333, 16}},
    };
    for (const Place& p : controls) {
        auto* w = form->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), p.parent) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
    const Place labels[] = {
        {"Label1", "GroupBox1", {16, 28, 51, 13}},
        {"Label2", "GroupBox1", {16, 60, 50, 13}},
        {"Label3", "Start", {16, 16, 305, 22}},
        {"Label4", "Start", {16, 56, 161, 22}},
        {"Label5", "Start", {16, 96, 248, 22}},
        {"Label8", "Info", {8, 8, 67, 13}},
        {"SerialNumberLabel", "Info", {96, 8, 89, 13}},
        {"Label9", "Info", {8, 24, 45, 13}},
        {"Label10", "Info", {8, 48, 67, 13}},
        {"Label11", "Info", {8, 64, 65, 13}},
        {"FirmwareLabel", "Info", {96, 24, 68, 13}},
        {"NewFirmwareLabel", "Info", {96, 48, 90, 13}},
        {"DataSetLabel", "Info", {96, 64, 65, 13}},
        {"ProgressLabel", "Info", {8, 96, 44, 13}},
    };
    for (const Place& p : labels) {
        auto* w = form->findChild<QLabel*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), p.parent) << p.name;
        EXPECT_EQ(w->pos(), p.geometry.topLeft()) << p.name;
        EXPECT_EQ(w->height(), p.geometry.height()) << p.name;
        EXPECT_GE(w->width(), p.geometry.width()) << p.name;
    }
    // The notebook's pages, in order, selected by name.
    ASSERT_EQ(form->Notebook->count(), 4);
    const char* pages[] = {"Start", "Start2", "Waiting", "Info"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->Notebook->widget(i)->objectName().toStdString(), pages[i]);
        form->ShowPage(QString::fromLatin1(pages[i]));
        EXPECT_EQ(form->Notebook->currentIndex(), i);
        EXPECT_EQ(form->CurrentPage().toStdString(), pages[i]);
    }
    // Captions, focus labels, buttons.
    EXPECT_EQ(form->Label1->text(), "&Serial Port:");
    EXPECT_EQ(form->Label1->buddy(), form->PortComboBox);
    EXPECT_EQ(form->Label2->text(), "&File Name:");
    EXPECT_EQ(form->Label2->buddy(), form->FileNameEdit);
    EXPECT_EQ(form->FileNameButton->text(), "...");
    EXPECT_EQ(form->NextButton->text(), "&Next >>");
    EXPECT_EQ(form->PrevButton->text(), "<< &Prev");
    EXPECT_EQ(form->CancelButton->text(), "Close");
    EXPECT_TRUE(form->NextButton->isDefault());
    EXPECT_EQ(form->Label6->text(), "Turn device on");
    EXPECT_EQ(form->Label7->text(), "Reading device information...");
    EXPECT_EQ(form->Label8->text(), "Serial number:");
    EXPECT_EQ(form->Label9->text(), "Firmware:");
    EXPECT_EQ(form->Label10->text(), "New firmware:");
    EXPECT_EQ(form->Label11->text(), "Configuration:");
    EXPECT_EQ(form->ProgressLabel->text(), "Progress:");
    EXPECT_EQ(form->ConfirmLabel->text(), "Press \"Next\" to program new firmware");
    EXPECT_TRUE(form->Label6->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(form->StatusLabel->isHidden());
    EXPECT_EQ(form->ProgressBar->minimum(), 0);
    EXPECT_EQ(form->ProgressBar->maximum(), 100);
    EXPECT_EQ(form->ProgressBar->value(), 100);
    EXPECT_FALSE(form->PortComboBox->isEditable());
    EXPECT_FALSE(form->FileNameComboBox->isEditable());
    // The window: fixed size, minimise box and system menu, no maximise.
    EXPECT_EQ(form->size(), QSize(502, 357));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The timer: 100 ms, off.
    EXPECT_EQ(form->Timer.interval(), 100);
    EXPECT_FALSE(form->Timer.isActive());
    // The two open dialogs.
    EXPECT_EQ(form->OpenDialog.defaultExtension, "bin");
    EXPECT_EQ(form->OpenDialog.fileName, "*.bin");
    EXPECT_EQ(form->OpenDialog.filter,
              "Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*");
    EXPECT_TRUE(form->OpenDialog.fileMustExist);
    EXPECT_EQ(form->OpenCfgDialog.defaultExtension, "ini");
    EXPECT_EQ(form->OpenCfgDialog.fileName, "*.ini");
    EXPECT_EQ(form->OpenCfgDialog.filter, "Configuration Files (*.ini)|*.ini|All Files (*.*)|*.*");
}

TEST_F(Wizard, TabGoesThroughTheInputsThenNextPrevAndClose) {
    form->FileNameComboBox->show();
    form->PrevButton->setEnabled(true);
    std::vector<std::string> order;
    QWidget* w = form->PortComboBox;
    for (int i = 0; i < 7; ++i) {
        order.push_back(w->objectName().toStdString());
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(form.get()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"PortComboBox", "FileNameEdit", "FileNameButton",
                                               "FileNameComboBox", "NextButton", "PrevButton",
                                               "CancelButton"}));
}

TEST_F(Wizard, EveryCaptionAndEveryTextOfTheTableFitsItsControl) {
    // The step labels show these texts during the wizard, the cancel button
    // these captions.
    const std::vector<std::pair<QWidget*, std::vector<int>>> otherTexts = {
        {form->Label3,
         {forms::tsFixedLine1, forms::tsPortLine1, forms::tsFileLine1, forms::tsPortAndFileLine1}},
        {form->Label4,
         {forms::tsFixedLine2, forms::tsPortLine2, forms::tsFileLine2, forms::tsPortAndFileLine2}},
        {form->Label5, {forms::tsPortLine3, forms::tsFileLine3, forms::tsPortAndFileLine3}},
        {form->ConfirmLabel, {forms::tsPressNextFirmware, forms::tsPressNextData}},
        {form->StatusLabel,
         {forms::tsFirmwareSuccess, forms::tsFirmwareError, forms::tsDataSuccess,
          forms::tsDataError}},
        {form->CancelButton, {forms::tsClose, forms::tsCancel}},
    };
    test_support::OtherTexts others;
    for (const auto& [control, ids] : otherTexts) {
        std::vector<QString> texts;
        for (int id : ids) {
            texts.push_back(Text(id));
        }
        others.emplace_back(control, texts);
    }
    test_support::ExpectCaptionsFit(*form, others);
    EXPECT_TRUE(form->Label3->font().bold());
    EXPECT_EQ(form->Label3->font().pixelSize(), kWizardStepFontPixels);
    EXPECT_FALSE(form->Label1->font().bold());
}

TEST_F(Wizard, FirstShowLeavesTheWizardWaitingOnPageStart) {
    EXPECT_EQ(form->FState, wsStart);
    EXPECT_EQ(form->CurrentPage(), "Start");
    EXPECT_EQ(form->windowTitle(), "Firmware Update");
    EXPECT_EQ(platform::ApplicationTitle(), "Firmware Update");
    const TLoaderSettings& s = form->Settings();
    EXPECT_EQ(s.FCaption, "Firmware Update");
    EXPECT_EQ(s.FStartPage, 1);
    EXPECT_EQ(s.FBaudrate, 230400);
    EXPECT_EQ(s.FRegKey, platform::kTorvikKey);
    EXPECT_TRUE(form->FPortSelectable);
    EXPECT_TRUE(form->FFileSelectable);
    EXPECT_TRUE(form->NextButton->isEnabled());
    EXPECT_FALSE(form->PrevButton->isEnabled());
    EXPECT_TRUE(form->PortComboBox->isEnabled());
    EXPECT_TRUE(form->FileNameEdit->isEnabled());
    EXPECT_TRUE(form->FileNameComboBox->isHidden());
    EXPECT_EQ(form->Label3->text(), "1. Select serial port and file name");
    EXPECT_EQ(form->focusWidget(), form->PortComboBox);
    EXPECT_FALSE(form->Timer.isActive());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Wizard, ControlsFollowTheSituation) {
    struct Row {
        TWizardSituation situation;
        const char* page;
        bool next, prev;
        const char* cancel;
        bool inputs, timer, confirm, progress, status;
    };
    using S = TWizardSituation;
    const Row rows[] = {
        {S::Connecting, "Start2", false, true, "Close", false, true, false, false, false},
        {S::Reading, "Waiting", false, false, "Close", false, false, false, false, false},
        {S::FileFits, "Info", true, true, "Close", false, false, true, false, false},
        {S::FileDoesNotFit, "Info", false, true, "Close", false, false, false, false, false},
        {S::Programming, "Info", false, false, "Cancel", false, false, false, true, false},
        {S::RunEnded, "Info", false, true, "Close", false, false, false, false, true},
        {S::Start, "Start", true, false, "Close", true, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        form->ShowSituation(r.situation);
        EXPECT_EQ(form->CurrentPage().toStdString(), r.page);
        EXPECT_EQ(form->NextButton->isEnabled(), r.next);
        EXPECT_EQ(form->PrevButton->isEnabled(), r.prev);
        EXPECT_EQ(form->CancelButton->text().toStdString(), r.cancel);
        for (QWidget* input :
             {static_cast<QWidget*>(form->PortComboBox), static_cast<QWidget*>(form->FileNameEdit),
              static_cast<QWidget*>(form->FileNameButton),
              static_cast<QWidget*>(form->FileNameComboBox)}) {
            EXPECT_EQ(input->isEnabled(), r.inputs) << input->objectName().toStdString();
        }
        EXPECT_EQ(form->Timer.isActive(), r.timer);
        EXPECT_EQ(form->ConfirmLabel->isVisibleTo(form.get()), r.confirm && r.page[0] == 'I');
        EXPECT_EQ(!form->ConfirmLabel->isHidden(), r.confirm);
        EXPECT_EQ(!form->ProgressLabel->isHidden(), r.progress);
        EXPECT_EQ(!form->ProgressBar->isHidden(), r.progress);
        EXPECT_EQ(!form->StatusLabel->isHidden(), r.status);
    }
}

TEST_F(Wizard, InputsTakeTheWindowColourWhenChoosableAndTheButtonFaceOtherwise) {
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    ASSERT_NE(window, face);
    auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };
    struct Case {
        bool port, file;
    };
    for (const Case c :
         {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.port) + std::to_string(c.file));
        form->FPortSelectable = c.port;
        form->FFileSelectable = c.file;
        form->EnableInputs();
        EXPECT_EQ(form->PortComboBox->isEnabled(), c.port);
        EXPECT_EQ(form->FileNameEdit->isEnabled(), c.file);
        EXPECT_EQ(form->FileNameButton->isEnabled(), c.file);
        EXPECT_EQ(form->FileNameComboBox->isEnabled(), c.file);
        EXPECT_EQ(base(form->PortComboBox), c.port ? window : face);
        EXPECT_EQ(base(form->FileNameEdit), c.file ? window : face);
        EXPECT_EQ(base(form->FileNameComboBox), c.file ? window : face);
        // Focus: the port box when it can take it; the file control next.
        EXPECT_EQ(form->FocusPortControl(), c.port);
        if (c.port) {
            EXPECT_EQ(form->focusWidget(), form->PortComboBox);
        }
        EXPECT_EQ(form->FocusFileControl(), c.file);
        if (c.file) {
            EXPECT_EQ(form->focusWidget(), form->FileNameEdit);
        }
        form->DisableInputs();
        for (QWidget* w :
             {static_cast<QWidget*>(form->PortComboBox), static_cast<QWidget*>(form->FileNameEdit),
              static_cast<QWidget*>(form->FileNameComboBox)}) {
            EXPECT_FALSE(w->isEnabled());
            EXPECT_EQ(base(w), face);
        }
        EXPECT_FALSE(form->FileNameButton->isEnabled());
        EXPECT_FALSE(form->FocusPortControl());
        EXPECT_FALSE(form->FocusFileControl());
    }
}

TEST_F(Wizard, FileControlIsTheItemBoxWhenTheEditIsHidden) {
    form->FileNameEdit->hide();
    form->FileNameButton->hide();
    form->FileNameComboBox->show();
    form->FFileSelectable = true;
    form->EnableInputs();
    EXPECT_TRUE(form->FocusFileControl());
    EXPECT_EQ(form->focusWidget(), form->FileNameComboBox);
    // A hidden edit is not tried even when the box cannot take the focus.
    form->FileNameComboBox->setEnabled(false);
    EXPECT_FALSE(form->FocusFileControl());
    // A shown but disabled edit ends the search: the box is not tried.
    form->FileNameEdit->show();
    form->FileNameEdit->setEnabled(false);
    form->FileNameComboBox->setEnabled(true);
    EXPECT_FALSE(form->FocusFileControl());
}

TEST_F(Wizard, PrevReturnsToStartFromConnectingAndInfoOnly) {
    struct Row {
        TWizardState state;
        TWizardSituation situation;
        bool returns;
    };
    using S = TWizardSituation;
    const Row rows[] = {
        {wsConnecting, S::Connecting, true},
        {wsInfo, S::Reading, true},
        {wsInfo, S::FileFits, true},
        {wsInfo, S::FileDoesNotFit, true},
        {wsInfo, S::RunEnded, true},
        {wsStart, S::Start, false},
        {wsProgramming, S::Programming, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.state));
        Enter(r.state, r.situation);
        const QString page = form->CurrentPage();
        const bool next = form->NextButton->isEnabled();
        const bool prev = form->PrevButton->isEnabled();
        const bool timer = form->Timer.isActive();
        form->PrevButtonClick();
        if (r.returns) {
            wizard_test::ExpectPageStartAsItWas(*form);
            // The file control first, then the port box.
            EXPECT_EQ(form->focusWidget(), form->FileNameEdit);
        } else {
            EXPECT_EQ(form->FState, r.state);
            EXPECT_EQ(form->CurrentPage(), page);
            EXPECT_EQ(form->NextButton->isEnabled(), next);
            EXPECT_EQ(form->PrevButton->isEnabled(), prev);
        }
        // The timer keeps ticking (without effect) after Prev.
        EXPECT_EQ(form->Timer.isActive(), timer);
        EXPECT_FALSE(form->Closed());
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Wizard, PrevFocusFallsBackToThePortBoxThenToNext) {
    form->FFileSelectable = false;
    Enter(wsConnecting, TWizardSituation::Connecting);
    QTest::mouseClick(form->PrevButton, Qt::LeftButton);
    EXPECT_EQ(form->FState, wsStart);
    EXPECT_EQ(form->focusWidget(), form->PortComboBox);
    form->FPortSelectable = false;
    Enter(wsInfo, TWizardSituation::FileDoesNotFit);
    QTest::mouseClick(form->PrevButton, Qt::LeftButton);
    EXPECT_EQ(form->FState, wsStart);
    EXPECT_EQ(form->focusWidget(), form->NextButton);
}

TEST_F(Wizard, CancelClosesTheWindowInEveryStateAndWarnsOnlyDuringARun) {
    using S = TWizardSituation;
    const std::pair<TWizardState, S> states[] = {{wsStart, S::Start},
                                                 {wsConnecting, S::Connecting},
                                                 {wsInfo, S::FileFits},
                                                 {wsProgramming, S::Programming}};
    for (const auto& [state, situation] : states) {
        SCOPED_TRACE(static_cast<int>(state));
        TearDown();
        SetUp();
        const std::size_t before = boxes.Count();
        Enter(state, situation);
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
        EXPECT_TRUE(form->Closed());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(closedSpy->count(), 1);
        if (state == wsProgramming) {
            ASSERT_EQ(boxes.Count(), before + 1);
            const platform::MessageBoxRequest& box = boxes.Last();
            EXPECT_EQ(box.text, platform::LoadStr(forms::tsAbortedRun));
            EXPECT_EQ(box.caption, platform::ApplicationTitle());
            EXPECT_EQ(box.caption, "Firmware Update");
            EXPECT_EQ(box.icon, MessageIcon::Warning);
            EXPECT_EQ(box.buttons, MessageButtons::Ok);
        } else {
            EXPECT_EQ(boxes.Count(), before);
        }
        // A second close (a run that ends after the close may ask again)
        // neither warns nor closes again.
        form->close();
        EXPECT_EQ(closedSpy->count(), 1);
        EXPECT_EQ(boxes.Count(), before + (state == wsProgramming ? 1u : 0u));
    }
}

TEST_F(Wizard, EscapeClosesAndEnterPressesNextUnlessAButtonHasTheFocus) {
    QSignalSpy next(form->NextButton, &QPushButton::clicked);
    QSignalSpy prev(form->PrevButton, &QPushButton::clicked);
    form->FileNameEdit->setFocus();
    QTest::keyClick(form->FileNameEdit, Qt::Key_Return);
    EXPECT_EQ(next.count(), 1);
    QTest::keyClick(form->PortComboBox, Qt::Key_Enter);
    EXPECT_EQ(next.count(), 2);
    // Next disabled: Enter does nothing.
    Enter(wsConnecting, TWizardSituation::Connecting);
    QTest::keyClick(form->FileNameEdit, Qt::Key_Return);
    EXPECT_EQ(next.count(), 2);
    // A focused button takes Enter itself.
    form->PrevButton->setFocus();
    QTest::keyClick(form->PrevButton, Qt::Key_Return);
    EXPECT_EQ(prev.count(), 1);
    EXPECT_EQ(next.count(), 2);
    EXPECT_EQ(form->FState, wsStart);
    EXPECT_FALSE(form->Closed());
    QTest::keyClick(form->FileNameEdit, Qt::Key_Escape);
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(closedSpy->count(), 1);
}

TEST_F(Wizard, ClosingOnStartStoresOnlyThePosition) {
    form->move(40, 30);
    const QPoint where = form->pos();
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(boxes.Count(), 0u);
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(platform::kTorvikKey));
    EXPECT_EQ(key.ReadNumber("Left"), static_cast<std::uint32_t>(where.x()));
    EXPECT_EQ(key.ReadNumber("Top"), static_cast<std::uint32_t>(where.y()));
    for (const char* other : {"Port", "File", "Item", "CfgFile"}) {
        EXPECT_FALSE(key.ReadString(other, 1000).has_value()) << other;
        EXPECT_FALSE(key.ReadNumber(other).has_value()) << other;
    }
}

TEST_F(Wizard, PositionGoesUnderTheConfiguredSubKeyAlsoWithNoRegistry) {
    form->Settings().FRegKey = std::string(platform::kTorvikKey) + "\\ZOR";
    form->Settings().FNoRegistry = true;
    form->move(70, 50);
    const QPoint where = form->pos();
    form->close();
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(std::string(platform::kTorvikKey) + "\\ZOR"));
    EXPECT_EQ(key.ReadNumber("Left"), static_cast<std::uint32_t>(where.x()));
    EXPECT_EQ(key.ReadNumber("Top"), static_cast<std::uint32_t>(where.y()));
}

TEST_F(Wizard, FileButtonStartsInTheFileFolderThePackageOrTheProgramFolder) {
    test_support::TempDir files;
    const std::string fw = files / "fw.bin";
    test_support::WriteFile(fw, "x");
    const std::string latin = files / "\xc3\xa4nderung.bin"; // a UTF-8 name
    test_support::WriteFile(latin, "x");
    // The program as it was started (its start arguments).
    const std::string programFolder = program_.Path() + "/";
    struct Case {
        std::string edit;
        std::optional<std::string> sfxname;
        std::string folder;   // the dialog's initial folder
        std::string fileName; // its preset name
    };
    const Case cases[] = {
        // No file named: the program's folder, the preset stays "*.bin".
        {"", std::nullopt, programFolder, "*.bin"},
        {"  ", std::string(), programFolder, "*.bin"},
        {files / "missing.bin", std::nullopt, programFolder, "*.bin"},
        // A package names its own path.
        {"", std::string("/opt/pkg/setup"), "/opt/pkg/", "*.bin"},
        {"missing.bin", std::string("/opt/pkg/setup"), "/opt/pkg/", "*.bin"},
        // An existing file: its folder and its name, blanks trimmed.
        {fw, std::string("/opt/pkg/setup"), files.Path() + "/", fw},
        {" " + fw + "\t", std::nullopt, files.Path() + "/", fw},
        {latin, std::nullopt, files.Path() + "/", latin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("edit '" + c.edit + "'");
        TearDown();
        SetUp();
        ScopedEnv sfx("sfxname", c.sfxname);
        form->FileNameEdit->setText(platform::PathToQString(c.edit));
        const std::size_t before = dialogs.Count();
        dialogs.Cancel();
        QTest::mouseClick(form->FileNameButton, Qt::LeftButton);
        ASSERT_EQ(dialogs.Count(), before + 1);
        const platform::FileDialogRequest& shown = dialogs.Last();
        EXPECT_EQ(shown.initialFolder, c.folder);
        EXPECT_EQ(shown.fileName, c.fileName);
        EXPECT_EQ(shown.defaultExtension, "bin");
        EXPECT_EQ(shown.filter, "Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*");
        EXPECT_TRUE(shown.fileMustExist);
        EXPECT_EQ(shown.mode, platform::FileDialogMode::Open);
        // Cancelled: nothing changed.
        EXPECT_EQ(platform::PathFromQString(form->FileNameEdit->text()), c.edit);
    }
}

TEST_F(Wizard, ChosenFileComesIntoTheEditAndIsThePresetNextTime) {
    test_support::TempDir files;
    const std::string latin = files / "\xc3\xa4nderung.bin";
    test_support::WriteFile(latin, "x");
    dialogs.Choose(latin);
    form->FileNameButtonClick();
    EXPECT_EQ(platform::PathFromQString(form->FileNameEdit->text()), latin);
    EXPECT_EQ(form->FileNameEdit->text(), QString::fromUtf8(latin.c_str()));
    dialogs.Cancel();
    form->FileNameButtonClick();
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Last().fileName, latin);
    EXPECT_EQ(dialogs.Last().initialFolder, files.Path() + "/");
    EXPECT_EQ(platform::PathFromQString(form->FileNameEdit->text()), latin);
}

TEST_F(Wizard, UserMessageKeepsTheWindowOnTopOnlyWhenAsked) {
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    form->Settings().FStayOnTop = true;
    form->Settings().FSetForegroundWindow = true;
    form->Settings().FLockSetForegroundWindow = true;
    form->PostUserMessage();
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint) << "the message is queued";
    ASSERT_TRUE(test_support::Eventually(
        [&] { return bool(form->windowFlags() & Qt::WindowStaysOnTopHint); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.Count(), 0u);
    // After the close the message brings nothing back.
    form->close();
    form->OnUserMessage();
    EXPECT_FALSE(form->isVisible());
}

// A handler that pumps events (as the programming run does between block
// attempts) while the user closes the window: the close runs at once, the
// window stays usable and the main loop ends only after the handler.
TEST_F(Wizard, CloseDuringAPumpingHandlerEndsTheLoopAfterTheHandler) {
    QEventLoop mainLoop;
    QObject::connect(form.get(), &TMainForm::WindowClosed, &mainLoop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    bool closedWhilePumping = false;
    bool handlerReturned = false;
    bool quitAskedWhilePumping = false;
    QTimer::singleShot(0, form.get(), [&] {
        // The handler: a run in progress.
        Enter(wsProgramming, TWizardSituation::Programming);
        QTimer::singleShot(0, form.get(), [&] { form->CancelButton->click(); });
        closedWhilePumping =
            static_cast<bool>(test_support::Eventually([&] { return form->Closed(); }));
        // Pumping goes on after the close; the window object is alive.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        // The quit has been asked for, but the loop ends only once this
        // handler has returned to it.
        quitAskedWhilePumping = !mainLoop.isRunning();
        EXPECT_EQ(form->FState, wsProgramming);
        form->ProgressBar->setValue(5);
        handlerReturned = true;
    });
    QTimer::singleShot(kWaitMs, &mainLoop, [&] { mainLoop.exit(2); });
    EXPECT_EQ(mainLoop.exec(), 0);
    EXPECT_TRUE(closedWhilePumping);
    EXPECT_TRUE(quitAskedWhilePumping);
    EXPECT_TRUE(handlerReturned);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::LoadStr(forms::tsAbortedRun));
    EXPECT_EQ(closedSpy->count(), 1);
    EXPECT_FALSE(form->isVisible());
}

// The wizard with a simulated box on a pseudo-terminal.
class WizardWithBox : public Wizard {
protected:
    void StartBox(sim::BoxConfig config) {
        box = std::make_unique<sim::SimBox>(pty.Master(), pty.Slave(), std::move(config));
        box->Start();
    }
    // Opens the form's link as connecting does and waits for the state.
    void Connect(int atLeast) {
        ASSERT_TRUE(form->FLink.Open(pty.PortName().c_str()));
        form->FLink.FDelay = 0;
        ASSERT_TRUE(form->FLink.StartThread());
        ASSERT_TRUE(test_support::Eventually([&] {
            return form->FLink.FLinkState.load() >= atLeast;
        })) << "link state "
            << form->FLink.FLinkState.load();
    }
    std::string Commands() {
        return box->With([](sim::BoxProtocol& p) { return p.Commands(); });
    }
    void TearDown() override {
        Wizard::TearDown();
        if (box) {
            box->Stop();
        }
    }
    static sim::BoxConfig SlowPrompts() {
        sim::BoxConfig config;
        config.promptIntervalMs = 400;
        return config;
    }

    sim::PtyPair pty;
    std::unique_ptr<sim::SimBox> box;
};

TEST_F(WizardWithBox, ClosingWhileConnectedLetsTheDeviceLeaveItsBootloader) {
    StartBox(SlowPrompts());
    Connect(lsReady);
    Enter(wsInfo, TWizardSituation::FileFits);
    const std::size_t before = Commands().size();
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(Commands().substr(before), "XZY");
    EXPECT_EQ(box->With([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);
    EXPECT_NE(form->FLink.FStop.load(), 0);
}

TEST_F(WizardWithBox, ClosingDuringARunWarnsThenFinishesTheParkedConnection) {
    StartBox(SlowPrompts());
    Connect(lsReady);
    Enter(wsProgramming, TWizardSituation::Programming);
    form->FLink.Suspend(); // the run drives the port itself
    const std::size_t before = Commands().size();
    QTest::keyClick(form->FileNameEdit, Qt::Key_Escape);
    EXPECT_TRUE(form->Closed());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::LoadStr(forms::tsAbortedRun));
    EXPECT_EQ(Commands().substr(before), "XZY");
}

TEST_F(WizardWithBox, ClosingBeforeTheDeviceAnsweredSendsNoCommand) {
    sim::BoxConfig config = SlowPrompts();
    config.ignoreHandshakes = 1000000; // the device never completes the handshake
    StartBox(config);
    Connect(lsWaking);
    Enter(wsConnecting, TWizardSituation::Connecting);
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(Commands(), "");
    EXPECT_LT(form->FLink.FLinkState.load(), static_cast<int>(lsReady));
}

TEST_F(WizardWithBox, ClosingAfterPrevSendsNothingMore) {
    StartBox(SlowPrompts());
    Connect(lsReady);
    Enter(wsInfo, TWizardSituation::FileDoesNotFit);
    QTest::mouseClick(form->PrevButton, Qt::LeftButton);
    EXPECT_EQ(form->FState, wsStart);
    const std::string before = Commands();
    form->close();
    EXPECT_EQ(Commands(), before);
    EXPECT_EQ(Commands().find('X'), std::string::npos);
}

} // namespace
