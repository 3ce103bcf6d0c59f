// Files dropped onto ZOR's main window, anywhere on it: local files only, in
// the order they were dropped; folders, devices and remote addresses are
// passed over. A drag that carries none of them is refused, so the editors
// keep taking text drops.
#include "configurator/main_form.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

namespace zor {
namespace {

// The dropped entries that are files on this machine.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        std::string path = platform::PathFromLocalFileUrl(url);
        if (!path.empty() && platform::IsRegularFile(path)) {
            files.push_back(std::move(path));
        }
    }
    return files;
}

} // namespace

bool TMainForm::HandleFileDrop(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFiles(drag->mimeData()).empty()) {
            return false;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedFiles(drop->mimeData());
        if (files.empty()) {
            return false;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The drag ends first; the save question and the file follow.
        QMetaObject::invokeMethod(
            this, [this, files] { OnDropFiles(files); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!HandleFileDrop(event)) {
        QMainWindow::dragEnterEvent(event);
    }
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!HandleFileDrop(event)) {
        QMainWindow::dragMoveEvent(event);
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    if (!HandleFileDrop(event)) {
        QMainWindow::dropEvent(event);
    }
}

} // namespace zor
