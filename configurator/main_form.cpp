#include "configurator/main_form.h"

#include "configurator/zor_picture.h"
#include "forms/zor_strings.h"
#include "library/fixed_window.h"
#include "library/form_fonts.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>
#include <QToolButton>
#include <QWidgetAction>
#include <utility>

namespace zor {
namespace {

// The client area below the menu bar: tool bar and MainPanel.
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 409;
constexpr int kToolButtonWidth = 28;
constexpr int kToolBarIndent = 8;
constexpr int kTimerInterval = 500; // ms

// The focus went to a popup (a list, a context menu), to the menu bar or to
// another window: the control is not left, so its exit event does not run.
bool LeavesControl(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

bool IsEnterKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers other = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && other == 0;
}

} // namespace

TMainForm::TMainForm(TStartArguments start, QWidget* owner)
    : QMainWindow(owner), FStart(std::move(start)) {
    setupUi(this);
    // A fixed single window: no maximise, no resizing.
    SetFixedWindowFrame(*this);
    // The program's picture: its dialogs (the about box, the read dialog)
    // show it too, as windows owned by this one.
    setWindowIcon(ZorPicture());
    setFont(FormSansFont());

    // The form lists PortComboBox as the tool bar's last item; the generated
    // code adds a tool bar's widgets before its actions, so the buttons move
    // in front of it.
    const QList<QAction*> items = ToolBar->actions();
    QAction* portItem = nullptr;
    for (QAction* item : items) {
        if (ToolBar->widgetForAction(item) == PortComboBox) {
            portItem = item;
        }
    }
    if (portItem != nullptr) {
        for (QAction* item : items) {
            if (item != portItem) {
                ToolBar->removeAction(item);
                ToolBar->insertAction(portItem, item);
            }
        }
    }
    // The recent-files submenu stays hidden until there are recent files.
    RecentFiles->menuAction()->setVisible(false);
    ToolBar->setContentsMargins(kToolBarIndent, 0, 0, 0);
    FindToolButtons();
    // The menu bar lies inside the window here: the window is the client
    // area and the menu bar's height.
    setFixedSize(kClientWidth, MainMenu->sizeHint().height() + kClientHeight);

    SaveDialog.mode = platform::FileDialogMode::Save;
    SaveDialog.title = "Save Configuration File";
    SaveDialog.defaultExtension = "ini";
    SaveDialog.fileName = "*.ini";
    SaveDialog.filter = "Configuration Files (*.ini)|*.ini";
    SaveDialog.overwritePrompt = true;
    SaveDialog.noReadOnlyReturn = true;
    OpenDialog.mode = platform::FileDialogMode::Open;
    OpenDialog.title = "Open Configuration File";
    OpenDialog.defaultExtension = "ini";
    OpenDialog.fileName = "*.ini";
    OpenDialog.filter = "Configuration Files (*.ini)|*.ini";

    Timer.setInterval(kTimerInterval);
    connect(&Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);
    Timer.start();

    connect(New, &QAction::triggered, this, &TMainForm::NewClick);
    connect(Open, &QAction::triggered, this, &TMainForm::OpenClick);
    connect(Save, &QAction::triggered, this, &TMainForm::SaveClick);
    connect(SaveAs, &QAction::triggered, this, &TMainForm::SaveAsClick);
    connect(Exit, &QAction::triggered, this, &TMainForm::ExitClick);
    connect(Novice, &QAction::triggered, this, &TMainForm::NoviceClick);
    connect(Advanced, &QAction::triggered, this, &TMainForm::AdvancedClick);
    connect(Expert, &QAction::triggered, this, &TMainForm::ExpertClick);
    connect(ToolbarMenuItem, &QAction::triggered, this, &TMainForm::ToolbarMenuItemClick);
    connect(NewCOM, &QAction::triggered, this, &TMainForm::NewCOMClick);
    connect(Program, &QAction::triggered, this, &TMainForm::ProgramClick);
    connect(AutoUpdate, &QAction::triggered, this, &TMainForm::AutoUpdateClick);
    connect(About, &QAction::triggered, this, &TMainForm::AboutClick);
    connect(PortComboBox, &QComboBox::activated, this, &TMainForm::PortComboBoxChange);
    ConnectEditors();

    // Key preview and the exit events: every key and focus change of the
    // window's controls passes eventFilter first.
    for (QWidget* control : findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
    FormCreate();
}

TMainForm::~TMainForm() {
    // The controls go after this object: none of their last focus changes
    // may reach the handlers.
    for (QWidget* control : findChildren<QWidget*>()) {
        control->removeEventFilter(this);
    }
    // A run still under way reports to this window: it ends first.
    FProgramming.WaitForEnd();
}

void TMainForm::FindToolButtons() {
    const auto button = [this](QAction* action, const char* name) {
        auto* found = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        if (found != nullptr) {
            found->setObjectName(QString::fromLatin1(name));
            found->setFixedWidth(kToolButtonWidth);
        }
        return found;
    };
    NewToolButton = button(New, "NewToolButton");
    OpenToolButton = button(Open, "OpenToolButton");
    SaveToolButton = button(Save, "SaveToolButton");
    NoviceToolButton = button(Novice, "NoviceToolButton");
    AdvancedToolButton = button(Advanced, "AdvancedToolButton");
    ExpertToolButton = button(Expert, "ExpertToolButton");
    ReadToolButton = button(NewCOM, "ReadToolButton");
    ProgramToolButton = button(Program, "ProgramToolButton");
}

void TMainForm::FormCreate() {
    FLoading = false;
    setAcceptDrops(true);
    ImageList = DrawImageList();
    DisabledImageList = DisabledLook(ImageList);
    // Menu items and tool buttons share their commands' actions, so one
    // icon serves both.
    const auto image = [this](QAction* action, TImageIndex index) {
        action->setIcon(CommandIcon(ImageList, DisabledImageList, index));
    };
    image(New, kNewImage);
    image(Open, kOpenImage);
    image(Save, kSaveImage);
    image(Novice, kNoviceImage);
    image(Advanced, kAdvancedImage);
    image(Expert, kExpertImage);
    image(Program, kProgramImage);
    image(NewCOM, kReadImage);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FFormEvents.FirstShow(*event)) {
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FFormEvents.CloseRequested(
            *event, [this] { return FormCloseQuery(); }, [this] { FormClose(); })) {
        emit WindowClosed();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (HandleFileDrop(event)) {
        return true; // files dropped onto a control open as onto the window
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnterKey(*key) && watched == QApplication::focusWidget() &&
            QApplication::activePopupWidget() == nullptr && FormKeyPress(Qt::Key_Return)) {
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (LeavesControl(focus->reason())) {
            RunExitValidator(qobject_cast<QWidget*>(watched));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::FormKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    if (HasFocus(DescriptionEdit)) {
        DescriptionEdit->selectAll();
    }
    bool numberField = false;
    for (QComboBox* box :
         {StartComboBox, StopComboBox, IgnitionCycleSizeComboBox, MinEngineSpeedComboBox}) {
        if (HasFocus(box)) {
            RunExitValidator(box);
            box->lineEdit()->selectAll();
            numberField = true;
            break;
        }
    }
    if (!numberField && HasFocus(Memo)) {
        return false; // the memo takes the line break
    }
    return true;
}

bool TMainForm::HasFocus(const QWidget* control) const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

TDetailLevel TMainForm::ShownLevel() const {
    if (!ExpertPanel->isHidden()) {
        return TDetailLevel::Expert;
    }
    if (!ExtendedPanel->isHidden()) {
        return TDetailLevel::Advanced;
    }
    return TDetailLevel::Novice;
}

void TMainForm::SetModified(bool value) {
    if (FLoading || FModified == value) {
        return;
    }
    FModified = value;
    Save->setEnabled(value); // the menu item and SaveToolButton
}

void TMainForm::SetCurrentFile(const std::string& path) {
    const QString title = platform::ToQString(platform::LoadStr(forms::zsTitle));
    if (!path.empty()) {
        FCurrentFile = path;
        setWindowTitle(title + QStringLiteral(" - ") +
                       platform::PathToQString(platform::FileNamePart(path)));
    } else if (!FCurrentFile.empty()) {
        FCurrentFile.clear();
        setWindowTitle(title);
    }
}

} // namespace zor
