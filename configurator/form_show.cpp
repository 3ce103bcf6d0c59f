// The window's first show: its fields, the heights of the detail levels, the
// version text, a new parameter set, the files named by the start arguments,
// and what the settings store remembers (the port, the automatic port
// update, the window's position and the recent files).
#include "configurator/main_form.h"
#include "configurator/stored_settings.h"
#include "configurator/version_file.h"
#include "library/port_watcher.h"
#include "library/window_placement.h"
#include "platform/device_event.h"
#include "platform/environment.h"

#include <QAction>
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
    if (!FStart.programPath.empty()) {
        ReadVersionFile(VersionFilePath(FStart.programPath, ".cfg"));
        ReadVersionFile(VersionFilePath(FStart.programPath, ".ini"));
    }
    NewClick();
    CollectArguments();
    RestoreSettings();
    QMetaObject::invokeMethod(this, &TMainForm::OnAfterShow, Qt::QueuedConnection);
}

void TMainForm::RestoreSettings() {
    const TZorStoredSettings stored = ReadZorSettings();
    FPort = stored.port;
    FAutoUpdatePort = stored.autoUpdatePort;
    FRecentFileList = stored.recentFiles;
    const QRect frame = frameGeometry();
    const TPoint at =
        PlaceWindow(stored.left, stored.top, frame.width(), frame.height(), VirtualDesktop());
    move(at.left, at.top);
    AutoUpdate->setChecked(FAutoUpdatePort);
    // Watching starts before the first look, so that no change between the
    // two is missed.
    FPortWatcher = StartPortWatcher(
        *this, [this](const platform::DeviceEvent& event) { HandleDeviceChange(event); });
    RefreshPortMenu();
    RebuildRecentMenu();
    WatchSessionEnd();
}

void TMainForm::CollectArguments() {
    for (const auto& list : StartArgumentLists(FStart.argv, platform::EnvironmentValue("sfxcmd"))) {
        OpenFromArguments(list);
    }
}

void TMainForm::OpenFromArguments(const std::vector<std::string>& arguments) {
    FArgumentFiles.OpenFromArguments(
        arguments, [this](const std::string& path) { return OpenParameterFile(path); });
}

void TMainForm::OnAfterShow() {}

} // namespace zor
