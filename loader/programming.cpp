// The programming run in the wizard's window: Next on page "Info". The run
// itself (blocks, attempts, the commands between the sections, finishing
// and closing the link) is TProgrammingRun's; the window listens to it:
// the bar moves one step a block, pending events are processed before every
// attempt (so the window repaints, moves and can be closed), and the result
// shows in StatusLabel, green or red, and in the program's exit code.
#include "forms/torvik_strings.h"
#include "library/programming_run.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "loader/wizard_texts.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QColor>
#include <QCoreApplication>
#include <QPalette>
#include <string>

namespace {

// The named colours of the result, fixed whatever the theme.
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// A configured text, or the string table's when none is configured.
std::string Configured(const std::string& configured, int stringId) {
    return configured.empty() ? platform::LoadStr(stringId) : configured;
}

void SetTextColour(QWidget& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

// The window as the run's listener.
class WindowListener : public TProgrammingListener {
public:
    explicit WindowListener(TMainForm& form) : FForm(form) {}

    void BlockStarted(std::size_t index, std::size_t /*count*/) override {
        // The bar repaints itself at once whenever the new position changes
        // what it draws; a forced repaint for every block would only cost
        // time the line is waiting for.
        FForm.ProgressBar->setValue(static_cast<int>(index));
    }

    bool BeforeAttempt() override {
        // A close that comes here finishes the connection and closes the
        // link (FormClose); the run then makes no further attempt.
        QCoreApplication::processEvents();
        return !FForm.Closed();
    }

    void Finished(const TProgrammingResult& /*result*/) override {}

private:
    TMainForm& FForm;
};

// What StatusLabel says after a run (the success text also during it):
// the configured text, else the string table's for a file with firmware or
// for a file with data only.
std::string ResultText(const TLoaderSettings& s, const TProgrammingResult& result,
                       bool hasFirmware) {
    if (result.success) {
        return Configured(s.FSuccessMessage,
                          hasFirmware ? forms::tsFirmwareSuccess : forms::tsDataSuccess);
    }
    if (result.boxRefused) {
        // The box's text stands in place of the format's first "%s"; the
        // format is never read as a printf format.
        return DeviceErrorStatus(
            Configured(s.FErrorNumberMessage,
                       hasFirmware ? forms::tsFirmwareDeviceError : forms::tsDataDeviceError),
            result.errorText);
    }
    return Configured(s.FErrorMessage, hasFirmware ? forms::tsFirmwareError : forms::tsDataError);
}

} // namespace

void TMainForm::ProgramDevice() {
    if (FSelectedFile == nullptr || !FLink.IsOpen()) {
        return; // no device connected: nothing to write into
    }
    const TBootloaderFile& file = *FSelectedFile;
    const bool hasFirmware = !file.FirmwareBlocks.empty();
    const std::size_t count = file.FirmwareBlocks.size() + file.DataBlocks.size();

    FState = wsProgramming;
    ShowSituation(TWizardSituation::Programming);
    ProgressBar->setRange(0, static_cast<int>(count));
    ProgressBar->setValue(0);
    TProgrammingResult success;
    success.success = true;
    SetTextColour(*StatusLabel, kGreen);
    StatusLabel->setText(platform::ToQString(ResultText(Settings(), success, hasFirmware)));
    repaint();

    WindowListener listener(*this);
    TProgrammingRun run(FLink, file, listener);
    const TProgrammingResult result = run.Run();

    LoaderExitCode = result.success ? kExitProgrammed : kExitProgrammingFailed;
    if (!result.success) {
        StatusLabel->setText(platform::ToQString(ResultText(Settings(), result, hasFirmware)));
        SetTextColour(*StatusLabel, kRed);
    }
    FState = wsInfo;
    ShowSituation(TWizardSituation::RunEnded);
    repaint();

    if (Closed()) {
        return; // closed during the run: nothing is left to show or close
    }
    const int autoConfirmation = Settings().FAutoConfirmation;
    if (result.success) {
        if (Settings().FSelectPrevOnSuccess) {
            PrevButton->setFocus();
        } else {
            CancelButton->setFocus();
        }
        if ((autoConfirmation & 2) != 0) {
            close();
        }
    } else {
        PrevButton->setFocus();
        if ((autoConfirmation & 4) != 0) {
            close();
        }
    }
}
