// The window's first show: its fields, the heights of the detail levels and
// a new parameter set.
#include "configurator/main_form.h"

#include <QMetaObject>

namespace zor {

void TMainForm::FormShow() {
    FProgrammingActive = false;
    // The Save command starts disabled whatever the form said.
    FModified = true;
    SetModified(false);
    FCurrentFile.clear();
    FAutoUpdatePort = true;
    FPort.clear();
    MeasureLevelHeights();
    // The version file is read with the window's life cycle.
    NewClick();
    CollectArguments();
    // The stored port, position and recent files come with the window's
    // life cycle.
    RefreshPortMenu();
    RebuildRecentMenu();
    QMetaObject::invokeMethod(this, &TMainForm::OnAfterShow, Qt::QueuedConnection);
}

void TMainForm::CollectArguments() {
    // Opening the files named by the start arguments comes with the file
    // commands.
}

void TMainForm::OpenFromArguments(const std::vector<std::string>& arguments) {
    (void)arguments; // Opening the first file that loads comes with the file commands.
}

void TMainForm::OnAfterShow() {}

} // namespace zor
