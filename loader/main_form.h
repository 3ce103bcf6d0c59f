// TMainForm, TORVIK's one window: the wizard "Firmware Update". It leads the
// user through four pages of its notebook: choose a port and a bootloader
// file ("Start"), switch the device on ("Start2"), wait while the device is
// read ("Waiting"), confirm and watch the programming run ("Info").
//
// The window owns what the wizard works with: the settings (TLoaderSettings,
// filled by the configuration files and the command line at the first
// show), the connection to the device (TBoxConnection: the link and what
// the device reported), and the loaded bootloader files. All of it is the
// window's own: others read it through the accessors below and change it
// only as a user does, through the controls. The controls of the form
// (forms/torvik_main_form.ui) are private members under their form names
// (NextButton, PortComboBox, Notebook, ...), read through Controls().
//
// The work behind Next (connecting, reading the device, the programming
// run), the first show and the port list live in files of their own as
// members of this class.
#pragma once

#include "library/bootloader_files.h"
#include "library/box_connection.h"
#include "library/device_info.h"
#include "library/form_events.h"
#include "library/port_follower.h"
#include "library/start_arguments.h"
#include "loader/loader_settings.h"
#include "loader/wizard_state.h"
#include "platform/file_dialog.h"
#include "ui_torvik_main_form.h"

#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace platform {
class DeviceWatcher;
struct DeviceEvent;
} // namespace platform

class TMainForm : public QWidget, private Ui_TMainForm {
    Q_OBJECT

public:
    // start: what the first show reads the command line from (the process
    // arguments as bytes, the program's entry first) and the program's full
    // path, beside which the configuration files and the converter are
    // looked for and where the file dialogs begin.
    explicit TMainForm(TStartArguments start, QWidget* owner = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // What the window shows and holds, for those who look at it. The
    // controls of the form are reached through Controls() under their form
    // names (Controls().NextButton, ...).
    const Ui_TMainForm& Controls() const { return *this; }
    // The settings of this start of the wizard (complete after the first show).
    const TLoaderSettings& Settings() const { return FSettings; }
    TWizardState State() const { return FState; }
    // The connection to the box: the link's state, the port it was opened
    // with, what the box reported.
    const TBoxConnection& Connection() const { return FConnection; }
    // The bootloader files loaded by the last Next on page "Start", and the
    // one shown and written (null until the box has answered).
    const TBootloaderFiles& Files() const { return FFiles; }
    const TBootloaderFile* SelectedFile() const { return FSelectedFile; }
    // Whether the port and the file controls are enabled on page "Start".
    bool PortSelectable() const { return FPortSelectable; }
    bool FileSelectable() const { return FFileSelectable; }
    // The parameter-set file last converted with success (stored as CfgFile).
    const std::string& LastCfgFile() const { return FLastCfgFile; }
    // The dialog that browses for the bootloader file, as it will be shown
    // next.
    const platform::FileDialogRequest& OpenDialog() const { return FOpenDialog; }
    // Polls the link while the wizard waits for the device.
    const QTimer& Timer() const { return FTimer; }
    // The name of the notebook page shown ("Start", "Start2", "Waiting", "Info").
    QString CurrentPage() const;
    // Whether the window has been closed (FormClose has run).
    bool Closed() const { return FFormEvents.Closed(); }
    // The watcher that reports device changes: started by the first show
    // when the ports are listed from the machine; null otherwise.
    platform::DeviceWatcher* PortWatcher() const { return FPortWatcher; }

signals:
    // The window has closed (after FormClose). The program quits its main
    // loop on it, queued, so a handler that was pumping events when the
    // close came returns first.
    void WindowClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The handlers of the form's events and controls.
    // The first show: defaults, configuration, command line, registry, then
    // the user message (form_show.cpp). Runs once, when the window is first
    // shown.
    void FormShow();
    // Next: connecting in wsStart, the programming run in wsInfo; nothing in
    // wsConnecting and wsProgramming.
    void NextButtonClick();
    // Back to page "Start" from wsConnecting and wsInfo (the link is
    // closed); nothing in wsStart and wsProgramming.
    void PrevButtonClick();
    // Closes the window (also Escape, and "Cancel" during a run).
    void CancelButtonClick();
    // Browses for the bootloader file into FileNameEdit.
    void FileNameButtonClick();
    // Whether the window may close (always); warns during a run.
    bool FormCloseQuery();
    // The window closes: finishes an open bootloader connection, closes the
    // link and stores the window's position.
    void FormClose();
    // Every 100 ms while the timer runs: in wsConnecting, once the box has
    // answered, reads it and shows page "Info" (connecting.cpp).
    void TimerTimer();
    // Next on page "Start": loads the chosen bootloader file, converts a
    // parameter set into it when configured, opens the port through the
    // link and starts its worker, then waits on page "Start2"
    // (connecting.cpp). Every failure leaves wsStart as it was.
    void ConnectToDevice();
    // Next on page "Info": writes the selected file into the connected
    // device (firmware blocks, then data blocks), moving ProgressBar one
    // step a block, and shows the result in StatusLabel, green or red;
    // sets LoaderExitCode (0 or 13), closes the link and, as
    // FAutoConfirmation asks, the window (programming.cpp). Events are
    // processed before every attempt at a block, so the window can be
    // closed during the run; the run then stops.
    void ProgramDevice();

    // Applies stay-on-top and foreground once the window is on the screen.
    void OnUserMessage();
    // Queues OnUserMessage behind the events pending now.
    void PostUserMessage();

    // The index of an item name in FileNameComboBox: the first equal byte
    // for byte, else the first equal without regard to ASCII case; -1 when
    // none (form_show.cpp).
    int FindItemIndex(const std::string& name) const;
    // The index of the first item of PortComboBox equal to name without
    // regard to ASCII case, or -1.
    int FindPortIndex(const std::string& name) const;

    // Focus the port control, or the file control (the edit when it is
    // shown, else the item box), when it is enabled; true when focused.
    bool FocusPortControl();
    bool FocusFileControl();
    // Enables and colours the port and file controls by FPortSelectable and
    // FFileSelectable; DisableInputs disables and greys them.
    void EnableInputs();
    void DisableInputs();

    // Shows the notebook page of that name.
    void ShowPage(const QString& name);
    // Sets page, buttons, inputs, timer and the run's labels as the wizard
    // shows them in that situation. FState is the caller's.
    void ShowSituation(TWizardSituation situation);

    // Connecting and reading the box (connecting.cpp).
    std::string ChosenFilePath() const;
    void StoreChoice();
    void ShowDeviceAndFile(const TBootloaderFile& file);
    bool FileFitsDevice(const TBootloaderFile& file);

    // Fills PortComboBox anew when the machine's port list has changed since
    // the last look, keeping the selected name, and with FAutoUpdatePort
    // picks a port that has just appeared (restarting the connection when
    // the wizard was connecting or showing page "Info"). The empty box counts
    // as filled from an empty list: the first list with ports picks nothing
    // (port_refresh.cpp).
    void RefreshPortList();
    // A device of the machine came, went or changed (reported by
    // FPortWatcher, which runs only without a fixed port list): refreshes
    // the port list when the event calls for it.
    void OnDeviceChange(const platform::DeviceEvent& event);

    // The paragraphs of the first show, in their order (form_show.cpp): the
    // settings from their sources; the port box (a fixed list, else the
    // machine's ports, followed from then on); the file controls (true when
    // they offer items); the instruction lines; the configured port, the
    // inputs and the focus; the user's stored choices and the window's
    // place; the converter and the caption.
    void ReadSettingsForShow();
    void FillPortBox();
    bool FillFileControls();
    void ShowInstructionLines();
    void SelectConfiguredPort();
    void RestoreStoredChoices(bool items);
    void ShowCaption();

    TLoaderSettings FSettings;
    bool FPortSelectable = false; // PortComboBox is enabled on page "Start"
    bool FFileSelectable = false; // the file controls are enabled on page "Start"
    // The connection to the box: the link, its state and what the box
    // reported.
    TBoxConnection FConnection;
    TBootloaderFiles FFiles;
    // Points into FFiles: the file that is shown and written; null until the
    // device has answered and whenever FFiles is loaded again.
    TBootloaderFile* FSelectedFile = nullptr;
    TWizardState FState = wsStart;
    std::string FLastCfgFile;

    // The port list the box was filled from last; kept per window (the
    // program has one), so that tests can make several.
    TPortFollower FPortFollower{TFirstFill::FirstPorts};

    // The dialog of the bootloader files, run through
    // platform::RunFileDialog. (The parameter-set dialog is made anew for
    // each conversion.)
    platform::FileDialogRequest FOpenDialog;

    // 100 ms, off at start; runs TimerTimer.
    QTimer FTimer;

    TStartArguments FStart;
    platform::DeviceWatcher* FPortWatcher = nullptr; // a child of the window
    TFormEvents FFormEvents;                         // the first show and the close have run
};
