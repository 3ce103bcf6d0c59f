// Closing the window: refused silently while a programming run is under
// way, else after the save question; the close stores the port, the
// automatic port update, the window's position and the recent files. The
// end of the desktop session closes the window the same way, and a refusal
// cancels the logout. A termination signal ends a run of TORVIK first and
// closes without asking.
#include "configurator/main_form.h"
#include "configurator/stored_settings.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace zor {
namespace {

// How long TORVIK may take to end on the signal: it lets the box go (its
// link's worker stops within seconds) or ends its converter (which it kills
// after kTerminationGraceMs, loader/process_runner.cpp) and removes its
// temporary file. Beyond this it is killed.
constexpr int kLoaderEndMs = 5000;

} // namespace

bool TMainForm::FormCloseQuery() {
    // TORVIK still programs the box: the window stays until it has ended.
    if (FProgramming.Active()) {
        return false;
    }
    // No one may be there to answer a question.
    return FEndingBySignal || AskSaveChanges();
}

void TMainForm::EndBySignal(int signal) {
    FEndingBySignal = true;
    if (FProgramming.EndNow(signal, kLoaderEndMs)) {
        EndProgramming();
    }
    close();
}

void TMainForm::FormClose() {
    if (!FCurrentFile.empty()) {
        AddRecentFile(FCurrentFile);
    }
    TZorStoredSettings stored;
    stored.port = FPort;
    stored.autoUpdatePort = FAutoUpdatePort;
    stored.recentFiles = FRecentFileList;
    WriteZorSettings(stored, x(), y());
}

void TMainForm::ExitClick() {
    close();
}

void TMainForm::WatchSessionEnd() {
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        manager.allowsInteraction(); // the save question may be shown
        if (!QueryEndSession()) {
            manager.cancel();
        }
    });
}

bool TMainForm::QueryEndSession() {
    if (!FormCloseQuery()) {
        return false;
    }
    // The close asks again, silently: the set is saved or its changes were
    // declined by now.
    close();
    return true;
}

} // namespace zor
