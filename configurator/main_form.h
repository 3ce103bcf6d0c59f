// zor::TMainForm, ZOR's one main window: the editor of one parameter set.
// It shows the set in five panels (description, vehicle, flash lamp, the
// extended values and the expert memo) at one of three detail levels, and
// holds the menus and the tool bar of the file, view, hardware, settings and
// help commands.
//
// The window owns what it works with: the set in its editors, the current
// file and its modified mark, the recent files, the port and the run of
// TORVIK. Others read it through the accessors below and change it only as
// a user does, through the controls. The controls of the form
// (forms/zor_main_form.ui) are private members under their form names
// (DescriptionEdit, VehicleTypeComboBox, Memo, New, ...), read through
// Controls(); the tool bar's buttons under theirs (NewToolButton, ...),
// read through ToolButtons(). The handlers are private; a few entry points
// that no control reaches are public, each saying who calls it.
//
// The handlers live in files by concern: the levels (detail_levels.cpp), the
// editors' change handlers and validators (editors.cpp), the editors and the
// parameter record (editor_mapping.cpp), the automatic description
// (auto_description.cpp), the first show and closing (form_show.cpp,
// form_close.cpp), files (files.cpp, recent_files.cpp), ports
// (port_menu.cpp), programming (programming.cpp), reading a box
// (read_settings.cpp) and the about box (about.cpp).
#pragma once

#include "configurator/form_icons.h"
#include "configurator/level_rules.h"
#include "configurator/loader_run.h"
#include "configurator/start_arguments.h"
#include "library/form_events.h"
#include "library/port_follower.h"
#include "library/start_arguments.h"
#include "paramset/kept_content.h"
#include "paramset/parameter_block.h"
#include "platform/file_dialog.h"
#include "ui_zor_main_form.h"

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QComboBox;
class QToolButton;

namespace platform {
class DeviceWatcher;
struct DeviceEvent;
} // namespace platform

namespace zor {

// The buttons the tool bar makes for its commands, by their form names.
struct TToolButtons {
    QToolButton* NewToolButton = nullptr;
    QToolButton* OpenToolButton = nullptr;
    QToolButton* SaveToolButton = nullptr;
    QToolButton* NoviceToolButton = nullptr;
    QToolButton* AdvancedToolButton = nullptr;
    QToolButton* ExpertToolButton = nullptr;
    QToolButton* ReadToolButton = nullptr;
    QToolButton* ProgramToolButton = nullptr;
};

class TMainForm : public QMainWindow,
                  private Ui::TMainForm,
                  private TToolButtons,
                  private LoaderListener {
    Q_OBJECT

public:
    // The window of a program started with these arguments (the program's
    // entry first, file names as bytes) from programPath.
    explicit TMainForm(TStartArguments start = {}, QWidget* owner = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // What the window shows and holds, for those who look at it.
    const Ui::TMainForm& Controls() const { return *this; }
    const TToolButtons& ToolButtons() const { return *this; }

    // The heights of the levels, measured at the first show: the window's
    // height at the Expert level, and what the lower levels take off it.
    int FullHeight() const { return FFullHeight; }
    int ExtendedStep() const { return FExtendedStep; }
    int ExpertStep() const { return FExpertStep; }
    // The version shown in the about box (from the version files).
    const std::string& VersionText() const { return FVersionText; }
    // Most recent first, at most nine; the File menu lists them.
    const std::vector<std::string>& RecentFileList() const { return FRecentFileList; }
    // A run's thread exists (F9 started it, the timer has not yet joined
    // it); the window is locked while the run is active.
    bool ProgrammingRunning() const { return FProgramming.Active(); }
    bool ProgrammingActive() const { return FProgrammingActive; }
    bool AutoUpdatePort() const { return FAutoUpdatePort; }
    const std::string& Port() const { return FPort; }
    bool Modified() const { return FModified; }
    const std::string& CurrentFile() const { return FCurrentFile; }
    // The description the set's values make, and whether the description
    // edit shows it (in grey) rather than the user's own.
    const std::string& AutoDescription() const { return FAutoDescription; }
    bool DescriptionAutomatic() const { return FDescriptionAutomatic; }
    // The watcher of the serial ports; null before the first show.
    const platform::DeviceWatcher* PortWatcher() const { return FPortWatcher; }
    // The detail level shown: the one whose panels are shown.
    TDetailLevel ShownLevel() const;
    // The two image lists of the menu and the tool bar, enabled and disabled
    // look, in the order of TImageIndex.
    const TImageList& Images() const { return ImageList; }
    const TImageList& DisabledImages() const { return DisabledImageList; }

    // ---- Entry points that no control reaches ----

    // The editors and the parameter record (editor_mapping.cpp): shows a
    // record in the editors, and reads the editors into one. Public so
    // that the mapping of the editors can be held against the model's for
    // records no file brings (tests, the bench). BlockToEditors is false
    // only when the record cannot be shown (the editors stay); EditorsToBlock
    // is true when the editors form a usable set.
    bool BlockToEditors(const paramset::ParameterBlock& block);
    bool EditorsToBlock(paramset::ParameterBlock& block);
    // The desktop session ends: the close query, then the close when it
    // agrees. False when the window refused (the session's end is then
    // cancelled). Called by the session manager's signal, which no test
    // can send.
    bool QueryEndSession();
    // The program is being ended by a termination signal (SIGTERM, SIGINT,
    // SIGHUP; library/window_program.h calls it): a run of TORVIK is passed
    // the signal and waited for (and killed when it has not ended in time),
    // then the window closes without the save question, storing what a
    // close stores. The set's unsaved changes are not kept.
    void EndBySignal(int signal);
    // Hears of TORVIK's end on the programming thread, which the window
    // shows only at its next timer tick (tests and the bench wait for it);
    // set it while no run is active.
    void SetProgrammingObserver(LoaderListener* observer) { FProgrammingObserver = observer; }

signals:
    // The window has closed (after FormClose); the program quits on it.
    void WindowClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- Handlers of the form's events and commands ----

    // The window is made: the images of the commands (main_form.cpp).
    void FormCreate();
    // The first show (form_show.cpp): the fields, the heights of the levels,
    // a new parameter set.
    void FormShow();
    // Whether the window may close; the window closes (form_close.cpp).
    bool FormCloseQuery();
    void FormClose();
    // File > Exit: closes the window as its close box does.
    void ExitClick();
    // The start arguments: each list is handed to OpenFromArguments.
    void CollectArguments();
    void OpenFromArguments(const std::vector<std::string>& arguments);
    // Queued by the first show behind the events pending then; does nothing.
    void OnAfterShow();

    // Return and keypad Enter in the window (all keys pass the window's
    // event filter first): commits the numeric field that has the focus,
    // selects the description's text, lets the memo have it; swallowed
    // everywhere else. True when the key was swallowed.
    bool FormKeyPress(int key);

    // Files (files.cpp, recent_files.cpp).
    void NewClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    bool AskSaveChanges();
    bool SaveParameterFile(const std::string& path);
    bool SaveParameterFileAs();
    bool SaveCurrentFile();
    bool OpenParameterFile(const std::string& path);
    bool OpenParameterFileDialog();
    void OnDropFiles(const std::vector<std::string>& paths);
    void AddRecentFile(const std::string& path);
    void RebuildRecentMenu();
    void RecentFileClick(QAction* item);
    void ClearRecentFilesClick();

    // Detail levels and the tool bar (detail_levels.cpp). A level command
    // that cannot show the current values changes nothing and leaves the
    // level shown checked.
    void NoviceClick();
    void AdvancedClick();
    void ExpertClick();
    // Shows or hides the tool bar by the check of ToolbarMenuItem (the
    // action checks and unchecks itself when triggered).
    void ToolbarMenuItemClick();
    void UpdateLevelCommands();
    // Expert, Advanced, Novice in turn, so the lowest level that can show
    // the set stays; then the focus to the first editor.
    void SelectLowestLevel();

    // The editors' change handlers and exit validators (editors.cpp).
    void VehicleTypeComboBoxChange();
    void CylinderCountComboBoxChange();
    void FiringOrderComboBoxChange();
    void FlashLampModeComboBoxChange();
    void StartComboBoxChange();
    void StopComboBoxChange();
    void RestartModeComboBoxChange();
    void IgnitionCycleSizeComboBoxChange();
    void MinEngineSpeedComboBoxChange();
    void MemoChange();
    void StartComboBoxExit();
    void StopComboBoxExit();
    void IgnitionCycleSizeComboBoxExit();
    void MinEngineSpeedComboBoxExit();
    // Runs the exit event of the editor that has the focus; the focus stays.
    void CommitFocusedEditor();
    void SetModified(bool value);
    void SetCurrentFile(const std::string& path);

    // The automatic description (auto_description.cpp).
    void UpdateAutoDescription();
    void DescriptionEditChange();
    // The memo is left: the editors show the set it made (editor_mapping.cpp).
    void MemoExit();

    // Serial ports (port_menu.cpp).
    void RefreshPortMenu();
    // A device change that the port watcher reported.
    void HandleDeviceChange(const platform::DeviceEvent& event);
    void ComClick(QAction* item);
    void PortComboBoxChange();
    void AutoUpdateClick();
    void DisableHardwareCommands();
    void EnableHardwareCommands();

    // Programming a box (programming.cpp).
    void ProgramClick();
    void TimerTimer();
    void BeginProgramming();
    void EndProgramming();

    // Reading a box (read_settings.cpp).
    void NewCOMClick();

    // The about box and the version file (about.cpp).
    void AboutClick();
    bool ReadVersionFile(const std::string& path);

    // TORVIK has ended (on the programming thread): tells the observer.
    void LoaderEnded(const platform::ProcessResult& result) override;
    // Level commands: take the level, or refuse it (detail_levels.cpp).
    void TakeLevel(TDetailLevel level);
    void CheckLevel(TDetailLevel level);
    TLevelValues CurrentLevelValues() const;
    // Measured on the window as first shown.
    void MeasureLevelHeights();
    // The exit validator of a control, if it has one; the editors that have
    // the focus (editors.cpp).
    void RunExitValidator(QWidget* control);
    bool HasFocus(const QWidget* control) const;
    void EnableEditor(QComboBox* box, bool enabled);
    void ConnectEditors();
    void FindToolButtons();
    void SetLampLists(int lampItem);
    // The first show's settings from the store, the port menu and the
    // recent files (form_show.cpp); the end of the desktop session
    // (form_close.cpp).
    void RestoreSettings();
    void WatchSessionEnd();
    // The port box's colour by whether it takes input (port_menu.cpp).
    void ColourPortBox(bool enabled);
    // A drag or drop of files onto the window or any of its controls; true
    // when it carried local files and was taken (file_drop.cpp).
    bool HandleFileDrop(QEvent* event);
    // Grey while the description is automatic, the text colour otherwise.
    void ColourDescription(bool automatic);

    // The save question of a command that replaces the set in the editor
    // (New, Open, a recent file, a drop, reading a box), asked when it is
    // made. When the user answered No and the command then ends without
    // having replaced the set (a dialog cancelled, a file or a box's
    // settings refused), the set counts as modified again, so its changes
    // are not lost to a later close that would no longer ask (files.cpp).
    class TSaveQuestion {
    public:
        explicit TSaveQuestion(TMainForm& form);
        ~TSaveQuestion();
        TSaveQuestion(const TSaveQuestion&) = delete;
        TSaveQuestion& operator=(const TSaveQuestion&) = delete;
        // The user let the command go on (saved, declined or was not asked).
        bool Agreed() const { return agreed_; }

    private:
        TMainForm& form_;
        bool agreed_;
        bool declined_;
        unsigned setsTaken_;
    };
    // The editor takes the set it now shows as a new set or the file's: the
    // lowest level that shows it, the file left goes to the recent files,
    // file becomes the current one, unmodified, with what its file holds
    // beyond the set.
    void TakeSet(const std::string& file, paramset::KeptContent kept);

    int FFullHeight = 0;   // window height at the Expert level
    int FExtendedStep = 0; // height the Novice level takes off for ExtendedPanel
    int FExpertStep = 0;   // height Novice and Advanced take off for ExpertPanel
    std::string FVersionText;
    std::vector<std::string> FRecentFileList; // most recent first, at most nine
    // The programming run: its thread and the done flag that thread sets.
    LoaderRun FProgramming{this};
    bool FProgrammingActive = false;
    bool FAutoUpdatePort = false;
    std::string FPort;
    bool FLoading = false; // BlockToEditors fills the editors
    bool FModified = false;
    bool FSaveDeclined = false;
    bool FEndingBySignal = false; // EndBySignal: closing asks nothing
    std::string FCurrentFile;
    unsigned FSetsTaken = 0; // the sets the editor took (TakeSet)
    // What the current file holds beyond the set (SENNOX's keys and
    // sections, a user's own), written back on every save; none for a new
    // set or a box's.
    paramset::KeptContent FKeptContent;
    std::string FAutoDescription;
    bool FDescriptionAutomatic = false;

    // What the window holds beside its widgets: the command images, the
    // timer and the file dialogs.
    TImageList ImageList;
    TImageList DisabledImageList;
    QTimer Timer; // every kTimerInterval (main_form.cpp): the programming run's check
    platform::FileDialogRequest SaveDialog;
    platform::FileDialogRequest OpenDialog;

    std::atomic<LoaderListener*> FProgrammingObserver{nullptr};

    TStartArguments FStart;
    TArgumentFiles FArgumentFiles;                   // a file opened from the arguments
    platform::DeviceWatcher* FPortWatcher = nullptr; // owned by the window
    TFormEvents FFormEvents;                         // the first show and the close have run
    // The list the port menu shows.
    TPortFollower FPortFollower{TFirstFill::FirstLook};
};

} // namespace zor
