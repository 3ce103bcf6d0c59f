// The "Recent Files" submenu of ZOR's main window: the files the editor left
// last, newest first, numbered &1 to &9, then "&Clear recent file list".
// Each item keeps its path in its data; its caption shows the path with
// every "&" doubled.
#include "configurator/main_form.h"
#include "configurator/recent_file_list.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>

namespace zor {

void TMainForm::AddRecentFile(const std::string& path) {
    ::AddRecentFile(FRecentFileList, path);
    RebuildRecentMenu();
}

void TMainForm::RebuildRecentMenu() {
    const bool any = !FRecentFileList.empty();
    RecentFilesSeparator->setVisible(any);
    RecentFiles->menuAction()->setVisible(any);
    // An item may be the one whose click is running: it goes once that
    // click has returned.
    for (QAction* item : RecentFiles->actions()) {
        RecentFiles->removeAction(item);
        item->deleteLater();
    }
    if (!any) {
        return;
    }
    std::size_t number = 1;
    for (const std::string& path : FRecentFileList) {
        QAction* item =
            RecentFiles->addAction(platform::PathToQString(RecentFileCaption(number++, path)));
        item->setData(QByteArray::fromStdString(path));
        connect(item, &QAction::triggered, this, [this, item] { RecentFileClick(item); });
    }
    RecentFiles->addSeparator();
    QAction* clear =
        RecentFiles->addAction(platform::ToQString(platform::LoadStr(forms::zsClearRecentFiles)));
    connect(clear, &QAction::triggered, this, &TMainForm::ClearRecentFilesClick);
}

void TMainForm::RecentFileClick(QAction* item) {
    if (item == nullptr) {
        return;
    }
    const std::string path = item->data().toByteArray().toStdString();
    OpenParameterFile(path);
}

void TMainForm::ClearRecentFilesClick() {
    const platform::MessageAnswer answer = platform::ShowMessageBox(
        {platform::LoadStr(forms::zsReallyClearRecentFiles), platform::ApplicationTitle(),
         platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel});
    if (answer == platform::MessageAnswer::Yes) {
        FRecentFileList.clear();
        RebuildRecentMenu();
    }
}

} // namespace zor
