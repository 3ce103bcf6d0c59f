// The list of the files most recently left and its submenu.
#include "configurator/main_form.h"

namespace zor {

void TMainForm::AddRecentFile(const std::string& path) {
    (void)path; // The recent-file list comes with the file commands.
}

void TMainForm::RebuildRecentMenu() {
    // The recent-files submenu comes with the file commands.
}

void TMainForm::RecentFileClick(QAction* item) {
    (void)item; // Opening a recent file comes with the file commands.
}

void TMainForm::ClearRecentFilesClick() {
    // Clearing the recent-file list comes with the file commands.
}

} // namespace zor
