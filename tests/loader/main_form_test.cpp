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
#include "sim/pty_pair.h"
#include "sim/sim_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/caption_fit.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tools/bootloader_fixtures.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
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

using wizard_test::Selected;

using platform::MessageButtons;
using platform::MessageIcon;

// Generous: the machine is shared and the tests run under sanitizers.
constexpr int kWaitMs = 30000;

class Wizard : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { End(); }

    // The wizard started afresh: the program alone in its folder, configured
    // with configBody (lines of its section "Settings") when given, with
    // these arguments after the program's entry.
    void Start(const std::string& configBody = "", const std::vector<std::string>& arguments = {}) {
        End();
        if (!configBody.empty()) {
            start.Config(".cfg", configBody);
        }
        form = start.Show(arguments);
        closedSpy = std::make_unique<QSignalSpy>(form.get(), &TMainForm::WindowClosed);
    }
    void End() {
        if (form && !form->Closed()) {
            form->close();
        }
        closedSpy.reset();
        form.reset();
    }

    const Ui_TMainForm& C() const { return form->Controls(); }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString Text(int id) { return platform::ToQString(platform::LoadStr(id)); }

    // The program stands alone in its folder; the machine has no serial port.
    wizard_test::WizardStart start;
    const tools::TempDir& program_ = start.Folder();
    test_support::FakeMessageBoxes& boxes = start.boxes;
    test_support::FakeFileDialogs& dialogs = start.dialogs;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<QSignalSpy> closedSpy;
};

// The wizard on a machine with one serial port, ttyUSB0, and a simulated
// box on it that the user switches on when the test says so. The wizard
// reaches each of its situations as the user takes it there.
class WizardWithBox : public Wizard {
protected:
    void TearDown() override {
        Wizard::TearDown();
        if (box) {
            box->Stop();
        }
    }

    // The box is switched on afresh (a box that has been read and let go
    // must be switched off and on before it answers again).
    void StartBox(sim::BoxConfig config = SlowPrompts()) {
        if (box) {
            box->Stop();
        }
        box = std::make_unique<sim::SimBox>(pty.Master(), pty.Slave(), std::move(config));
        box->Start();
    }
    static sim::BoxConfig SlowPrompts() {
        sim::BoxConfig config;
        config.promptIntervalMs = 400;
        return config;
    }
    std::string Commands() {
        return box->With([](sim::BoxProtocol& p) { return p.Commands(); });
    }

    // The wizard started on the box's port with a bootloader file beside
    // the program (the command line names both).
    void StartOnPort(const TBootloaderFile& file = tools::MakeFirmware({.blocks = 3}),
                     const std::string& configBody = "") {
        tools::WriteFile(program_ / "fw.bin", tools::Bytes(file));
        Start(configBody, {"-x", "ttyUSB0", program_ / "fw.bin"});
    }
    // Next on page "Start" while the box does not answer (yet): page "Start2".
    void ReachConnecting() {
        Click(C().NextButton);
        ASSERT_EQ(form->State(), wsConnecting);
    }
    // Next on page "Start" with the box switched on: the wizard reads it and
    // shows page "Info".
    void ReachInfo() {
        StartBox();
        Click(C().NextButton);
        ASSERT_TRUE(test_support::Eventually([&] { return form->State() != wsConnecting; }))
            << "the box was not read";
        ASSERT_EQ(form->State(), wsInfo);
        ASSERT_EQ(form->CurrentPage(), "Info");
    }
    // Next on page "Info": the run writes the file and ends (the box stores
    // each block after a while, so that the run can be watched).
    void RunToTheEnd() {
        Click(C().NextButton);
        ASSERT_EQ(form->State(), wsInfo);
        ASSERT_TRUE(C().StatusLabel->isVisibleTo(form.get()));
    }
    // Runs action once while the run goes on: posted when the bar reaches
    // its first step, it comes through where the run lets the window handle
    // events, between two block attempts.
    void DuringTheRun(std::function<void()> action) {
        auto pending = std::make_shared<std::function<void()>>(std::move(action));
        QObject::connect(C().ProgressBar, &QProgressBar::valueChanged, form.get(),
                         [this, pending](int value) {
                             if (value == 1 && *pending) {
                                 QTimer::singleShot(0, form.get(), std::move(*pending));
                                 *pending = nullptr;
                             }
                         });
    }
    // The firmware file that fits no box of this kind.
    static TBootloaderFile Misfit() {
        return tools::MakeFirmware({.device = {.MMin = 1, .MMax = 2}});
    }

    // Takes the wizard, started on the port, into situation as the user
    // does and then runs action there (during the run, for Programming).
    // FileDoesNotFit needs the wizard started with Misfit(); Reading cannot
    // be acted in (the reading holds the window).
    void ReachThenDo(TWizardSituation situation, const std::function<void()>& action) {
        using S = TWizardSituation;
        switch (situation) {
        case S::Start:
            break;
        case S::Connecting:
            ReachConnecting();
            break;
        case S::Reading:
            ADD_FAILURE() << "nothing can be done while the box is read";
            return;
        case S::FileFits:
        case S::FileDoesNotFit:
            ReachInfo();
            break;
        case S::Programming:
            ReachInfo();
            DuringTheRun(action);
            Click(C().NextButton); // returns once the run has ended
            return;
        case S::RunEnded:
            ReachInfo();
            RunToTheEnd();
            break;
        }
        action();
    }

    sim::PtyPair& pty = start.Plug("ttyUSB0");
    std::unique_ptr<sim::SimBox> box;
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
    // The notebook's pages, in order, named; the wizard opens on "Start"
    // (the others are shown on the way, see WizardWithBox below).
    ASSERT_EQ(form->Controls().Notebook->count(), 4);
    const char* pages[] = {"Start", "Start2", "Waiting", "Info"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->Controls().Notebook->widget(i)->objectName().toStdString(), pages[i]);
    }
    EXPECT_EQ(form->Controls().Notebook->currentIndex(), 0);
    EXPECT_EQ(form->CurrentPage().toStdString(), "Start");
    // Captions, focus labels, buttons.
    EXPECT_EQ(form->Controls().Label1->text(), "&Serial Port:");
    EXPECT_EQ(form->Controls().Label1->buddy(), form->Controls().PortComboBox);
    EXPECT_EQ(form->Controls().Label2->text(), "&File Name:");
    EXPECT_EQ(form->Controls().Label2->buddy(), form->Controls().FileNameEdit);
    EXPECT_EQ(form->Controls().FileNameButton->text(), "...");
    EXPECT_EQ(form->Controls().NextButton->text(), "&Next >>");
    EXPECT_EQ(form->Controls().PrevButton->text(), "<< &Prev");
    EXPECT_EQ(form->Controls().CancelButton->text(), "Close");
    EXPECT_TRUE(form->Controls().NextButton->isDefault());
    EXPECT_EQ(form->Controls().Label6->text(), "Turn device on");
    EXPECT_EQ(form->Controls().Label7->text(), "Reading device information...");
    EXPECT_EQ(form->Controls().Label8->text(), "Serial number:");
    EXPECT_EQ(form->Controls().Label9->text(), "Firmware:");
    EXPECT_EQ(form->Controls().Label10->text(), "New firmware:");
    EXPECT_EQ(form->Controls().Label11->text(), "Configuration:");
    EXPECT_EQ(form->Controls().ProgressLabel->text(), "Progress:");
    EXPECT_EQ(form->Controls().ConfirmLabel->text(), "Press \"Next\" to program new firmware");
    EXPECT_TRUE(form->Controls().Label6->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(form->Controls().StatusLabel->isHidden());
    EXPECT_EQ(form->Controls().ProgressBar->minimum(), 0);
    EXPECT_EQ(form->Controls().ProgressBar->maximum(), 100);
    EXPECT_EQ(form->Controls().ProgressBar->value(), 100);
    EXPECT_FALSE(form->Controls().PortComboBox->isEditable());
    EXPECT_FALSE(form->Controls().FileNameComboBox->isEditable());
    // The window: fixed size, minimise box and system menu, no maximise.
    EXPECT_EQ(form->size(), QSize(502, 357));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The timer: 100 ms, off.
    EXPECT_EQ(form->Timer().interval(), 100);
    EXPECT_FALSE(form->Timer().isActive());
    // The dialog of the bootloader files (the parameter-set dialog is
    // made for each conversion: connecting_test.cpp).
    EXPECT_EQ(form->OpenDialog().defaultExtension, "bin");
    EXPECT_EQ(form->OpenDialog().fileName, "*.bin");
    EXPECT_EQ(form->OpenDialog().filter,
              "Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*");
    EXPECT_TRUE(form->OpenDialog().fileMustExist);
}

TEST_F(Wizard, TabGoesThroughTheInputsThenNextPrevAndClose) {
    form->Controls().FileNameComboBox->show();
    form->Controls().PrevButton->setEnabled(true);
    std::vector<std::string> order;
    QWidget* w = form->Controls().PortComboBox;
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
        {form->Controls().Label3,
         {forms::tsFixedLine1, forms::tsPortLine1, forms::tsFileLine1, forms::tsPortAndFileLine1}},
        {form->Controls().Label4,
         {forms::tsFixedLine2, forms::tsPortLine2, forms::tsFileLine2, forms::tsPortAndFileLine2}},
        {form->Controls().Label5,
         {forms::tsPortLine3, forms::tsFileLine3, forms::tsPortAndFileLine3}},
        {form->Controls().ConfirmLabel, {forms::tsPressNextFirmware, forms::tsPressNextData}},
        {form->Controls().StatusLabel,
         {forms::tsFirmwareSuccess, forms::tsFirmwareError, forms::tsDataSuccess,
          forms::tsDataError}},
        {form->Controls().CancelButton, {forms::tsClose, forms::tsCancel}},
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
    EXPECT_TRUE(form->Controls().Label3->font().bold());
    EXPECT_EQ(form->Controls().Label3->font().pixelSize(), kWizardStepFontPixels);
    EXPECT_FALSE(form->Controls().Label1->font().bold());
}

TEST_F(Wizard, FirstShowLeavesTheWizardWaitingOnPageStart) {
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_EQ(form->CurrentPage(), "Start");
    EXPECT_EQ(form->windowTitle(), "Firmware Update");
    EXPECT_EQ(platform::ApplicationTitle(), "Firmware Update");
    const TLoaderSettings& s = form->Settings();
    EXPECT_EQ(s.FCaption, "Firmware Update");
    EXPECT_EQ(s.FStartPage, 1);
    EXPECT_EQ(s.FBaudrate, 230400);
    EXPECT_EQ(s.FRegKey, platform::kTorvikKey);
    EXPECT_TRUE(form->PortSelectable());
    EXPECT_TRUE(form->FileSelectable());
    EXPECT_TRUE(form->Controls().NextButton->isEnabled());
    EXPECT_FALSE(form->Controls().PrevButton->isEnabled());
    EXPECT_TRUE(form->Controls().PortComboBox->isEnabled());
    EXPECT_TRUE(form->Controls().FileNameEdit->isEnabled());
    EXPECT_TRUE(form->Controls().FileNameComboBox->isHidden());
    EXPECT_EQ(form->Controls().Label3->text(), "1. Select serial port and file name");
    EXPECT_EQ(form->focusWidget(), form->Controls().PortComboBox);
    EXPECT_FALSE(form->Timer().isActive());
    EXPECT_EQ(boxes.Count(), 0u);
}

// What the controls show in a situation of the wizard.
struct Situation {
    std::string page;
    bool next = false, prev = false;
    std::string cancel;
    bool inputs = false; // port and file controls
    bool timer = false;
    bool confirm = false, progress = false, status = false; // shown (on page "Info")
};

Situation Look(const TMainForm& form) {
    const Ui_TMainForm& c = form.Controls();
    Situation s;
    s.page = form.CurrentPage().toStdString();
    s.next = c.NextButton->isEnabled();
    s.prev = c.PrevButton->isEnabled();
    s.cancel = c.CancelButton->text().toStdString();
    s.inputs = c.PortComboBox->isEnabled();
    for (QWidget* input :
         {static_cast<QWidget*>(c.FileNameEdit), static_cast<QWidget*>(c.FileNameButton),
          static_cast<QWidget*>(c.FileNameComboBox)}) {
        EXPECT_EQ(input->isEnabled(), s.inputs) << input->objectName().toStdString();
    }
    s.timer = form.Timer().isActive();
    s.confirm = !c.ConfirmLabel->isHidden();
    s.progress = !c.ProgressLabel->isHidden();
    EXPECT_EQ(!c.ProgressBar->isHidden(), s.progress);
    s.status = !c.StatusLabel->isHidden();
    return s;
}

void ExpectSituation(const Situation& seen, const Situation& expected) {
    EXPECT_EQ(seen.page, expected.page);
    EXPECT_EQ(seen.next, expected.next);
    EXPECT_EQ(seen.prev, expected.prev);
    EXPECT_EQ(seen.cancel, expected.cancel);
    EXPECT_EQ(seen.inputs, expected.inputs);
    EXPECT_EQ(seen.timer, expected.timer);
    EXPECT_EQ(seen.confirm, expected.confirm);
    EXPECT_EQ(seen.progress, expected.progress);
    EXPECT_EQ(seen.status, expected.status);
}

TEST_F(WizardWithBox, ControlsFollowTheSituation) {
    //                   page      next   prev   cancel   inputs timer confirm progr. status
    const Situation start{"Start", true, false, "Close", true, false, false, false, false};
    const Situation connecting{"Start2", false, true, "Close", false, true, false, false, false};
    const Situation reading{"Waiting", false, false, "Close", false, false, false, false, false};
    const Situation fits{"Info", true, true, "Close", false, false, true, false, false};
    const Situation doesNotFit{"Info", false, true, "Close", false, false, false, false, false};
    const Situation programming{"Info", false, false, "Cancel", false, false, false, true, false};
    const Situation runEnded{"Info", false, true, "Close", false, false, false, false, true};

    StartOnPort();
    {
        SCOPED_TRACE("start");
        ExpectSituation(Look(*form), start);
    }
    {
        SCOPED_TRACE("connecting");
        ReachConnecting();
        ExpectSituation(Look(*form), connecting);
    }
    {
        // The box is read; a query it refuses shows the message while the
        // wizard still shows what it does during the reading.
        SCOPED_TRACE("reading");
        StartBox();
        box->With([](sim::BoxProtocol& p) { p.Override('B', sim::Reply::Error("no")); });
        std::optional<Situation> seen;
        boxes.OnShow([&](const platform::MessageBoxRequest&) {
            seen = Look(*form);
            return std::nullopt;
        });
        ASSERT_TRUE(test_support::Eventually([&] { return form->State() != wsConnecting; }));
        boxes.OnShow(nullptr);
        ASSERT_TRUE(seen.has_value());
        ExpectSituation(*seen, reading);
        EXPECT_EQ(form->State(), wsStart);
    }
    {
        SCOPED_TRACE("the file fits");
        ReachInfo();
        ExpectSituation(Look(*form), fits);
    }
    {
        SCOPED_TRACE("programming, then the run ended");
        std::optional<Situation> seen;
        DuringTheRun([&] { seen = Look(*form); });
        RunToTheEnd();
        ASSERT_TRUE(seen.has_value());
        ExpectSituation(*seen, programming);
        ExpectSituation(Look(*form), runEnded);
    }
    {
        SCOPED_TRACE("the file does not fit");
        Click(C().PrevButton);
        tools::WriteFile(program_ / "fw.bin", tools::Bytes(Misfit()));
        ReachInfo();
        EXPECT_EQ(boxes.Last().text, platform::LoadStr(forms::tsFirmwareNotSupported));
        ExpectSituation(Look(*form), doesNotFit);
    }
    {
        // The timer keeps ticking (without effect) after Prev.
        SCOPED_TRACE("start again");
        Click(C().PrevButton);
        Situation again = start;
        ExpectSituation(Look(*form), again);
    }
}

TEST_F(WizardWithBox, InputsTakeTheWindowColourWhenChoosableAndTheButtonFaceOtherwise) {
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    ASSERT_NE(window, face);
    auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };
    tools::WriteFile(program_ / "fw.bin", tools::Bytes(tools::MakeFirmware()));
    struct Case {
        bool port, file;
    };
    for (const Case c :
         {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.port) + std::to_string(c.file));
        // A protected port that is present cannot be chosen; a single item
        // cannot be chosen either (it is shown in the item box).
        std::string config = c.port ? "" : "Port=ttyUSB0\r\nProtectPort=1\r\n";
        std::vector<std::string> arguments;
        if (c.port) {
            arguments.push_back("ttyUSB0");
        }
        if (c.file) {
            arguments.push_back(program_ / "fw.bin");
        } else {
            config += "File=[One]\r\n[One]\r\nOnly=fw.bin\r\n";
        }
        Start(config, arguments);
        QWidget* fileControl =
            c.file ? static_cast<QWidget*>(C().FileNameEdit) : C().FileNameComboBox;
        EXPECT_EQ(form->PortSelectable(), c.port);
        EXPECT_EQ(form->FileSelectable(), c.file);
        EXPECT_EQ(C().PortComboBox->isEnabled(), c.port);
        EXPECT_EQ(C().FileNameEdit->isEnabled(), c.file);
        EXPECT_EQ(C().FileNameButton->isEnabled(), c.file);
        EXPECT_EQ(C().FileNameComboBox->isEnabled(), c.file);
        EXPECT_EQ(base(C().PortComboBox), c.port ? window : face);
        EXPECT_EQ(base(C().FileNameEdit), c.file ? window : face);
        EXPECT_EQ(base(C().FileNameComboBox), c.file ? window : face);
        // Focus: the port box when it can take it; the file control next.
        EXPECT_EQ(form->focusWidget(),
                  c.port ? static_cast<QWidget*>(C().PortComboBox)
                         : (c.file ? fileControl : static_cast<QWidget*>(C().NextButton)));
        ASSERT_EQ(Selected(*C().PortComboBox), "ttyUSB0");

        // While connecting every input is disabled and grey.
        ReachConnecting();
        for (QWidget* w :
             {static_cast<QWidget*>(C().PortComboBox), static_cast<QWidget*>(C().FileNameEdit),
              static_cast<QWidget*>(C().FileNameComboBox)}) {
            EXPECT_FALSE(w->isEnabled());
            EXPECT_EQ(base(w), face);
        }
        EXPECT_FALSE(C().FileNameButton->isEnabled());
        // Prev: as they were, and the focus on the file control first.
        Click(C().PrevButton);
        EXPECT_EQ(C().PortComboBox->isEnabled(), c.port);
        EXPECT_EQ(base(C().PortComboBox), c.port ? window : face);
        EXPECT_EQ(base(C().FileNameEdit), c.file ? window : face);
        EXPECT_EQ(form->focusWidget(), c.file ? fileControl
                                              : (c.port ? static_cast<QWidget*>(C().PortComboBox)
                                                        : static_cast<QWidget*>(C().NextButton)));
    }
}

TEST_F(WizardWithBox, FileControlIsTheItemBoxWhenTheEditIsHidden) {
    tools::WriteFile(program_ / "a.bin", tools::Bytes(tools::MakeFirmware()));
    tools::WriteFile(program_ / "b.bin", tools::Bytes(tools::MakeFirmware()));
    Start("File=[Two]\r\n[Two]\r\nFirst=a.bin\r\nSecond=b.bin\r\n", {"ttyUSB0"});
    EXPECT_TRUE(C().FileNameEdit->isHidden());
    EXPECT_FALSE(C().FileNameComboBox->isHidden());
    ReachConnecting();
    Click(C().PrevButton);
    EXPECT_EQ(form->focusWidget(), C().FileNameComboBox);
    // The hidden edit is not tried when the item box cannot take the focus:
    // a single item, a protected port, and the focus goes to Next.
    Start("Port=ttyUSB0\r\nProtectPort=1\r\nFile=[One]\r\n[One]\r\nOnly=a.bin\r\n");
    EXPECT_TRUE(C().FileNameEdit->isHidden());
    ReachConnecting();
    Click(C().PrevButton);
    EXPECT_EQ(form->focusWidget(), C().NextButton);
}

TEST_F(WizardWithBox, PrevReturnsToStartFromConnectingAndInfoOnly) {
    using S = TWizardSituation;
    struct Row {
        const char* name;
        S situation;
        bool returns;
    };
    const Row rows[] = {
        {"connecting", S::Connecting, true},
        {"the file fits", S::FileFits, true},
        {"the file does not fit", S::FileDoesNotFit, true},
        {"run ended", S::RunEnded, true},
        {"start", S::Start, false},
        {"programming", S::Programming, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StartOnPort(r.situation == S::FileDoesNotFit ? Misfit()
                                                     : tools::MakeFirmware({.blocks = 3}));
        // Prev in the row's situation.
        auto pressPrev = [&] {
            const std::string page = form->CurrentPage().toStdString();
            const bool next = C().NextButton->isEnabled();
            const bool prev = C().PrevButton->isEnabled();
            const bool timer = form->Timer().isActive();
            const TWizardState state = form->State();
            Click(C().PrevButton);
            if (r.returns) {
                wizard_test::ExpectPageStartAsItWas(*form);
                // The file control first, then the port box.
                EXPECT_EQ(form->focusWidget(), C().FileNameEdit);
                EXPECT_FALSE(form->Connection().IsOpen());
            } else {
                EXPECT_EQ(form->State(), state);
                EXPECT_EQ(form->CurrentPage().toStdString(), page);
                EXPECT_EQ(C().NextButton->isEnabled(), next);
                EXPECT_EQ(C().PrevButton->isEnabled(), prev);
            }
            // The timer keeps ticking (without effect) after Prev.
            EXPECT_EQ(form->Timer().isActive(), timer);
            EXPECT_FALSE(form->Closed());
        };
        ReachThenDo(r.situation, pressPrev);
    }
    EXPECT_EQ(boxes.Count(), 1u) << "only the file that does not fit says so";
}

TEST_F(WizardWithBox, PrevFocusFallsBackToThePortBoxThenToNext) {
    tools::WriteFile(program_ / "fw.bin", tools::Bytes(tools::MakeFirmware()));
    // A single item: the file control cannot take the focus.
    Start("File=[One]\r\n[One]\r\nOnly=fw.bin\r\n", {"ttyUSB0"});
    ReachConnecting();
    Click(C().PrevButton);
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_EQ(form->focusWidget(), C().PortComboBox);
    // A protected port too.
    Start("Port=ttyUSB0\r\nProtectPort=1\r\nFile=[One]\r\n[One]\r\nOnly=fw.bin\r\n");
    ReachInfo();
    Click(C().PrevButton);
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_EQ(form->focusWidget(), C().NextButton);
}

TEST_F(WizardWithBox, CancelClosesTheWindowInEveryStateAndWarnsOnlyDuringARun) {
    using S = TWizardSituation;
    for (const S situation : {S::Start, S::Connecting, S::FileFits, S::Programming}) {
        SCOPED_TRACE(static_cast<int>(situation));
        StartOnPort();
        const std::size_t before = boxes.Count();
        auto cancel = [&] {
            Click(C().CancelButton);
            EXPECT_TRUE(form->Closed());
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(closedSpy->count(), 1);
        };
        ReachThenDo(situation, cancel);
        ASSERT_TRUE(form->Closed());
        if (situation == S::Programming) {
            ASSERT_EQ(boxes.Count(), before + 1);
            const platform::MessageBoxRequest& shown = boxes.Last();
            EXPECT_EQ(shown.text, platform::LoadStr(forms::tsAbortedRun));
            EXPECT_EQ(shown.caption, platform::ApplicationTitle());
            EXPECT_EQ(shown.caption, "Firmware Update");
            EXPECT_EQ(shown.icon, MessageIcon::Warning);
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
        } else {
            EXPECT_EQ(boxes.Count(), before);
        }
        // A second close (a run that ends after the close may ask again)
        // neither warns nor closes again.
        form->close();
        EXPECT_EQ(closedSpy->count(), 1);
        EXPECT_EQ(boxes.Count(), before + (situation == S::Programming ? 1u : 0u));
    }
}

TEST_F(WizardWithBox, EscapeClosesAndEnterPressesNextUnlessAButtonHasTheFocus) {
    Start(); // no port chosen: Next changes nothing
    QSignalSpy next(C().NextButton, &QPushButton::clicked);
    QSignalSpy prev(C().PrevButton, &QPushButton::clicked);
    C().FileNameEdit->setFocus();
    QTest::keyClick(C().FileNameEdit, Qt::Key_Return);
    EXPECT_EQ(next.count(), 1);
    QTest::keyClick(C().PortComboBox, Qt::Key_Enter);
    EXPECT_EQ(next.count(), 2);
    // Next disabled: Enter does nothing.
    StartOnPort();
    QSignalSpy nextAgain(C().NextButton, &QPushButton::clicked);
    QSignalSpy prevAgain(C().PrevButton, &QPushButton::clicked);
    ReachConnecting();
    EXPECT_EQ(nextAgain.count(), 1);
    QTest::keyClick(C().FileNameEdit, Qt::Key_Return);
    EXPECT_EQ(nextAgain.count(), 1);
    // A focused button takes Enter itself.
    C().PrevButton->setFocus();
    QTest::keyClick(C().PrevButton, Qt::Key_Return);
    EXPECT_EQ(prevAgain.count(), 1);
    EXPECT_EQ(nextAgain.count(), 1);
    EXPECT_EQ(form->State(), wsStart);
    EXPECT_FALSE(form->Closed());
    QTest::keyClick(C().FileNameEdit, Qt::Key_Escape);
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
    Start("Reg=ZOR\r\n", {"-z"});
    EXPECT_EQ(form->Settings().FRegKey, std::string(platform::kTorvikKey) + "\\ZOR");
    EXPECT_TRUE(form->Settings().FNoRegistry);
    form->move(70, 50);
    const QPoint where = form->pos();
    form->close();
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(std::string(platform::kTorvikKey) + "\\ZOR"));
    EXPECT_EQ(key.ReadNumber("Left"), static_cast<std::uint32_t>(where.x()));
    EXPECT_EQ(key.ReadNumber("Top"), static_cast<std::uint32_t>(where.y()));
}

TEST_F(Wizard, FileButtonStartsInTheFileFolderThePackageOrTheProgramFolder) {
    tools::TempDir files;
    const std::string fw = files / "fw.bin";
    tools::WriteFile(fw, "x");
    const std::string latin = files / "\xc3\xa4nderung.bin"; // a UTF-8 name
    tools::WriteFile(latin, "x");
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
        Start();
        ScopedEnv sfx("sfxname", c.sfxname);
        form->Controls().FileNameEdit->setText(platform::PathToQString(c.edit));
        const std::size_t before = dialogs.Count();
        dialogs.Cancel();
        QTest::mouseClick(form->Controls().FileNameButton, Qt::LeftButton);
        ASSERT_EQ(dialogs.Count(), before + 1);
        const platform::FileDialogRequest& shown = dialogs.Last();
        EXPECT_EQ(shown.initialFolder, c.folder);
        EXPECT_EQ(shown.fileName, c.fileName);
        EXPECT_EQ(shown.defaultExtension, "bin");
        EXPECT_EQ(shown.filter, "Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*");
        EXPECT_TRUE(shown.fileMustExist);
        EXPECT_EQ(shown.mode, platform::FileDialogMode::Open);
        // Cancelled: nothing changed.
        EXPECT_EQ(platform::PathFromQString(form->Controls().FileNameEdit->text()), c.edit);
    }
}

TEST_F(Wizard, ChosenFileComesIntoTheEditAndIsThePresetNextTime) {
    tools::TempDir files;
    const std::string latin = files / "\xc3\xa4nderung.bin";
    tools::WriteFile(latin, "x");
    dialogs.Choose(latin);
    Click(C().FileNameButton);
    EXPECT_EQ(platform::PathFromQString(C().FileNameEdit->text()), latin);
    EXPECT_EQ(C().FileNameEdit->text(), QString::fromUtf8(latin.c_str()));
    dialogs.Cancel();
    Click(C().FileNameButton);
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Last().fileName, latin);
    EXPECT_EQ(dialogs.Last().initialFolder, files.Path() + "/");
    EXPECT_EQ(form->OpenDialog().fileName, latin);
    EXPECT_EQ(platform::PathFromQString(C().FileNameEdit->text()), latin);
}

TEST_F(Wizard, UserMessageKeepsTheWindowOnTopOnlyWhenAsked) {
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    End();
    start.Config(".cfg", "StayOnTop=1\r\nSetForegroundWindow=1\r\nLockSetForegroundWindow=1\r\n");
    form = std::make_unique<TMainForm>(start.Start());
    form->show();
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint) << "the message is queued";
    ASSERT_TRUE(test_support::Eventually(
        [&] { return bool(form->windowFlags() & Qt::WindowStaysOnTopHint); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.Count(), 0u);
    form->close();

    // Closed before the message came: it brings nothing back.
    form = std::make_unique<TMainForm>(start.Start());
    form->show();
    form->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

// A handler that pumps events (the programming run, between block
// attempts) while the user closes the window: the close runs at once, the
// window stays usable and the main loop ends only after the handler.
TEST_F(WizardWithBox, CloseDuringAPumpingHandlerEndsTheLoopAfterTheHandler) {
    StartOnPort(tools::MakeFirmware({.blocks = 20}));
    ReachInfo();
    QEventLoop mainLoop;
    QObject::connect(form.get(), &TMainForm::WindowClosed, &mainLoop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    bool handlerReturned = false;
    bool closedWhilePumping = false;
    bool quitAskedWhilePumping = false;
    QObject::connect(form.get(), &TMainForm::WindowClosed, form.get(),
                     [&] { closedWhilePumping = !handlerReturned; });
    DuringTheRun([&] { C().CancelButton->click(); });
    QTimer::singleShot(0, form.get(), [&] {
        // The handler: Next starts the run, which pumps events until it
        // stops after the close.
        C().NextButton->click();
        // Pumping goes on after the close; the window object is alive.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        // The quit has been asked for, but the loop ends only once this
        // handler has returned to it.
        quitAskedWhilePumping = !mainLoop.isRunning();
        EXPECT_TRUE(form->Closed());
        C().ProgressBar->setValue(5);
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

TEST_F(WizardWithBox, ClosingWhileConnectedLetsTheDeviceLeaveItsBootloader) {
    StartOnPort();
    ReachInfo();
    const std::size_t before = Commands().size();
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(Commands().substr(before), "XZY");
    EXPECT_EQ(box->With([](sim::BoxProtocol& p) { return p.State(); }), sim::BoxState::Left);
    EXPECT_FALSE(form->Connection().Connected());
    EXPECT_FALSE(form->Connection().IsOpen());
}

TEST_F(WizardWithBox, ClosingDuringARunWarnsThenFinishesTheParkedConnection) {
    StartOnPort(tools::MakeFirmware({.blocks = 20}));
    ReachInfo();
    std::size_t before = 0;
    DuringTheRun([&] {
        before = Commands().size();
        QTest::keyClick(C().FileNameEdit, Qt::Key_Escape);
    });
    Click(C().NextButton);
    EXPECT_TRUE(form->Closed());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, platform::LoadStr(forms::tsAbortedRun));
    // The run was between two blocks: the box hears the finish next.
    EXPECT_EQ(Commands().substr(before), "XZY");
}

TEST_F(WizardWithBox, ClosingBeforeTheDeviceAnsweredSendsNoCommand) {
    sim::BoxConfig config = SlowPrompts();
    config.ignoreHandshakes = 1000000; // the device never completes the handshake
    StartBox(config);
    StartOnPort();
    ReachConnecting();
    ASSERT_TRUE(test_support::Eventually([&] { return !box->Received().empty(); }))
        << "the link does not wake the box";
    form->close();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(Commands(), "");
    EXPECT_LT(form->Connection().LinkState(), lsReady);
}

TEST_F(WizardWithBox, ClosingAfterPrevSendsNothingMore) {
    StartOnPort(Misfit());
    ReachInfo();
    Click(C().PrevButton);
    EXPECT_EQ(form->State(), wsStart);
    const std::string before = Commands();
    form->close();
    EXPECT_EQ(Commands(), before);
    EXPECT_EQ(Commands().find('X'), std::string::npos);
}

} // namespace
