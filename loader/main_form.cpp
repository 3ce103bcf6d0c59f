/*
 * Drives the wizard window TMainForm. The constructor builds the fixed-size window and wires the
 * buttons and timer. A show event accepted by FFormEvents runs FormShow. The buttons then move
 * FState through start, connecting, info and programming. ShowSituation maps each situation to one
 * row of button, input, timer and page states, so most visible changes go through it. Closing
 * finishes the device connection, stops the port watcher and stores the window position.
 */
#include "loader/main_form.h"

#include "forms/torvik_strings.h"
#include "library/fixed_window.h"
#include "library/force_foreground.h"
#include "library/input_colour.h"
#include "library/path_edit.h"
#include "loader/package_path.h"
#include "loader/torvik_picture.h"
#include "loader/wizard_fonts.h"
#include "platform/app_title.h"
#include "platform/device_watcher.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QShowEvent>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Selectable inputs take the normal input background, others the button background, so locked
// inputs look disabled.
QPalette::ColorRole InputRole(bool selectable) {
    return selectable ? QPalette::Base : QPalette::Button;
}

} // namespace

TMainForm::TMainForm(TStartArguments start, QWidget* owner)
    : QWidget(owner), FStart(std::move(start)) {
    setupUi(this);
    // A fixed-size dialog-like window: no maximise, no resizing.
    SetFixedWindowFrame(*this);
    setWindowIcon(TorvikPicture());
    setFixedSize(502, 357);
    ApplyWizardFonts(*this);

    // The open dialog starts on *.bin files and accepts only an existing file.
    FOpenDialog.mode = platform::FileDialogMode::Open;
    FOpenDialog.defaultExtension = "bin";
    FOpenDialog.fileName = "*.bin";
    FOpenDialog.filter = "Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*";
    FOpenDialog.fileMustExist = true;

    // The timer ticks every 100 ms once started; ShowSituation starts it only while connecting.
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, &TMainForm::TimerTimer);
    connect(FileNameButton, &QPushButton::clicked, this, &TMainForm::FileNameButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMainForm::CancelButtonClick);
    connect(NextButton, &QPushButton::clicked, this, &TMainForm::NextButtonClick);
    connect(PrevButton, &QPushButton::clicked, this, &TMainForm::PrevButtonClick);
    ShowPage(QStringLiteral("Start"));
}

// The connection's destructor stops a worker that still runs and closes the port;
// nothing is sent to the device here (FormClose has finished the connection).
TMainForm::~TMainForm() = default;

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Re-shows, such as the one OnUserMessage triggers after changing the window flags, also pass
    // through here, so FormShow is guarded by FFormEvents.
    if (FFormEvents.FirstShow(*event)) {
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // FFormEvents calls FormCloseQuery and FormClose; WindowClosed is emitted only when it reports
    // that the close went ahead.
    if (FFormEvents.CloseRequested(
            *event, [this] { return FormCloseQuery(); }, [this] { FormClose(); })) {
        emit WindowClosed();
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Escape presses the cancel button, Enter the default button, as a
    // dialog's buttons do. A focused push button takes Enter itself.
    switch (event->key()) {
    case Qt::Key_Escape:
        // Only a bare Escape cancels; with a modifier, or while Cancel is disabled, the key goes
        // to the base class.
        if (event->modifiers() == Qt::NoModifier && CancelButton->isEnabled()) {
            CancelButton->click();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While Next is disabled, for example during a run or when the file does not fit, Enter
        // goes to the base class.
        if (NextButton->isEnabled()) {
            NextButton->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::NextButtonClick() {
    // Next means connect on the start page and program on the info page; while connecting or
    // programming it does nothing.
    switch (FState) {
    case wsStart:
        ConnectToDevice();
        break;
    case wsInfo:
        ProgramDevice();
        break;
    case wsConnecting:
    case wsProgramming:
        break;
    }
}

void TMainForm::PrevButtonClick() {
    // Back applies only while connecting or showing device information; on the start page or
    // during a run it does nothing.
    if (FState != wsConnecting && FState != wsInfo) {
        return;
    }
    FConnection.Close();
    FState = wsStart;
    // The timer keeps its state: TimerTimer ignores wsStart.
    ShowSituation(TWizardSituation::Start);
    // Going back focuses the file control first, whereas FormShow focuses the port first.
    if (!FocusFileControl() && !FocusPortControl()) {
        NextButton->setFocus();
    }
}

void TMainForm::CancelButtonClick() {
    close();
}

void TMainForm::FileNameButtonClick() {
    // A readable file in the edit seeds the dialog's folder and name; otherwise the dialog starts
    // in the program's or package's folder.
    const std::string text(platform::Trim(ShownPath(*FileNameEdit)));
    if (!text.empty() && platform::IsReadableFile(text)) {
        const std::string folder = platform::FolderPart(text);
        if (!folder.empty()) {
            FOpenDialog.initialFolder = folder;
        }
        FOpenDialog.fileName = text;
    } else {
        // The program's own path as it was started, unless a package names
        // its own in "sfxname".
        FOpenDialog.initialFolder = platform::FolderPart(PackageOrProgramPath(FStart.programPath));
    }
    const std::optional<std::string> chosen = platform::RunFileDialog(FOpenDialog);
    if (chosen) {
        FOpenDialog.fileName = *chosen;
        ShowPath(*FileNameEdit, *chosen);
    }
}

bool TMainForm::FormCloseQuery() {
    // During a run the user is warned, but the close is never refused: the result is always true.
    if (FState == wsProgramming) {
        platform::ShowMessageBox(platform::MessageBoxRequest{
            platform::LoadStr(forms::tsAbortedRun), platform::ApplicationTitle(),
            platform::MessageIcon::Warning, platform::MessageButtons::Ok});
    }
    return true;
}

void TMainForm::FormClose() {
    // An open bootloader connection (also one a run holds) lets the device
    // leave its bootloader; then the link is closed.
    FConnection.FinishAndClose();
    if (FPortWatcher != nullptr) {
        FPortWatcher->Stop(); // the closed window follows no port any more
    }
    // The position is stored whatever -z says; a key that cannot be
    // created leaves it unsaved, without a message.
    platform::RegistryKey key;
    // Writes to FRegKey, which FormShow built; Left and Top are what RestoreStoredChoices reads
    // back at the next start.
    if (key.Create(FSettings.FRegKey)) {
        // A negative coordinate is stored as its unsigned 32-bit pattern, so -10 becomes
        // 4294967286.
        key.WriteNumber("Left", static_cast<std::uint32_t>(x()));
        key.WriteNumber("Top", static_cast<std::uint32_t>(y()));
        key.Close();
    }
}

void TMainForm::PostUserMessage() {
    // Queued so that OnUserMessage runs from the event loop after FormShow and the show event have
    // finished.
    QMetaObject::invokeMethod(this, &TMainForm::OnUserMessage, Qt::QueuedConnection);
}

void TMainForm::OnUserMessage() {
    if (FFormEvents.Closed()) {
        return; // closed before the message came: nothing to bring up
    }
    // Checking the current flags keeps the flag change, and the hide and show it causes, from
    // repeating on later messages.
    if (FSettings.FStayOnTop && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible) {
            show(); // changing the flags hides a window
        }
    }
    if (FSettings.FSetForegroundWindow) {
        ForceForeground(*this);
    }
    // FLockSetForegroundWindow: no window system here lets a program lock
    // the foreground against others, so the setting has no effect.
}

bool TMainForm::FocusPortControl() {
    if (!PortComboBox->isEnabled()) {
        return false;
    }
    PortComboBox->setFocus();
    return true;
}

bool TMainForm::FocusFileControl() {
    // A hidden edit means the item list is the file control in use.
    QWidget* control = FileNameEdit->isHidden() ? static_cast<QWidget*>(FileNameComboBox)
                                                : static_cast<QWidget*>(FileNameEdit);
    if (!control->isEnabled()) {
        return false;
    }
    control->setFocus();
    return true;
}

// Enables each input as its selectable flag says and colours it to match; the file button follows
// the file flag.
void TMainForm::EnableInputs() {
    PortComboBox->setEnabled(FPortSelectable);
    FileNameEdit->setEnabled(FFileSelectable);
    FileNameButton->setEnabled(FFileSelectable);
    FileNameComboBox->setEnabled(FFileSelectable);
    ColourInput(*PortComboBox, InputRole(FPortSelectable), true);
    ColourInput(*FileNameEdit, InputRole(FFileSelectable), false);
    ColourInput(*FileNameComboBox, InputRole(FFileSelectable), true);
}

// Locks all inputs regardless of the selectable flags; every situation except Start uses this.
void TMainForm::DisableInputs() {
    PortComboBox->setEnabled(false);
    FileNameEdit->setEnabled(false);
    FileNameButton->setEnabled(false);
    FileNameComboBox->setEnabled(false);
    ColourInput(*PortComboBox, QPalette::Button, true);
    ColourInput(*FileNameEdit, QPalette::Button, false);
    ColourInput(*FileNameComboBox, QPalette::Button, true);
}

void TMainForm::ShowPage(const QString& name) {
    // Pages are found by object name; an unknown name leaves the current page unchanged.
    for (int i = 0; i < Notebook->count(); ++i) {
        if (Notebook->widget(i)->objectName() == name) {
            Notebook->setCurrentIndex(i);
            return;
        }
    }
}

QString TMainForm::CurrentPage() const {
    const QWidget* page = Notebook->currentWidget();
    return page != nullptr ? page->objectName() : QString();
}

// Each situation sets Next, Back, the Cancel caption, the inputs, the timer and the visible labels
// from one table row, then shows the row's page. For example, FileDoesNotFit shows page Info with
// Next disabled and Back enabled.
void TMainForm::ShowSituation(TWizardSituation situation) {
    using S = TWizardSituation;
    struct Row {
        const char* page;
        bool next;
        bool prev;
        int cancelText;
        bool inputs; // as EnableInputs sets them; otherwise disabled
        int timer;   // 1 on, 0 off, -1 left as it is
        bool confirm, progress, status;
    };
    auto row = [](S s) -> Row {
        switch (s) {
        case S::Start:
            return {"Start", true, false, forms::tsClose, true, -1, false, false, false};
        case S::Connecting:
            return {"Start2", false, true, forms::tsClose, false, 1, false, false, false};
        case S::Reading:
            return {"Waiting", false, false, forms::tsClose, false, 0, false, false, false};
        case S::FileFits:
            return {"Info", true, true, forms::tsClose, false, 0, true, false, false};
        case S::FileDoesNotFit:
            return {"Info", false, true, forms::tsClose, false, 0, false, false, false};
        case S::Programming:
            return {"Info", false, false, forms::tsCancel, false, 0, false, true, false};
        case S::RunEnded:
            return {"Info", false, true, forms::tsClose, false, 0, false, false, true};
        }
        // Reached only for a value outside the enumerators; it behaves like Start.
        return {"Start", true, false, forms::tsClose, true, -1, false, false, false};
    };
    const Row r = row(situation);
    NextButton->setEnabled(r.next);
    PrevButton->setEnabled(r.prev);
    CancelButton->setText(platform::ToQString(platform::LoadStr(r.cancelText)));
    if (r.inputs) {
        EnableInputs();
    } else {
        DisableInputs();
    }
    // Only Connecting starts the timer, and Start leaves it as it was; every other situation stops
    // it.
    if (r.timer == 1) {
        FTimer.start();
    } else if (r.timer == 0) {
        FTimer.stop();
    }
    ConfirmLabel->setVisible(r.confirm);
    ProgressLabel->setVisible(r.progress);
    ProgressBar->setVisible(r.progress);
    StatusLabel->setVisible(r.status);
    ShowPage(QString::fromLatin1(r.page));
}
