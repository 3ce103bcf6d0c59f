/*
 * Routes every message box through one replaceable service pointer, and falls back to a Qt-backed
 * service when none is installed. The Qt service builds a fresh QMessageBox for each request, adds
 * the standard buttons the request names, runs it modally and maps the clicked button back to an
 * answer. DismissAnswer gives the answer for a box closed without a standard button, which the Qt
 * path itself relies on. AnswerFits tells whether an answer belongs to a button set. No state is
 * shared except the installed pointer.
 */
#include "platform/message_box.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// MessageIcon::None, and any value outside the listed cases, falls through to NoIcon.
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class QtMessageBoxService final : public MessageBoxService {
public:
    MessageAnswer Show(const MessageBoxRequest& request) override {
        // The parent is the active window, which Qt returns as null when no window of the
        // application is active; the box then has no parent.
        QMessageBox box(ToQtIcon(request.icon), ToQString(request.caption), ToQString(request.text),
                        QMessageBox::NoButton, QApplication::activeWindow());
        // Plain-text format keeps a text holding "<" or "&" from being taken for rich text.
        box.setTextFormat(Qt::PlainText);
        // The first button is the default one, as in the boxes of the system.
        switch (request.buttons) {
        case MessageButtons::Ok:
            box.setDefaultButton(box.addButton(QMessageBox::Ok));
            break;
        case MessageButtons::OkCancel:
            box.setDefaultButton(box.addButton(QMessageBox::Ok));
            box.setEscapeButton(box.addButton(QMessageBox::Cancel));
            break;
        case MessageButtons::YesNo:
            box.setDefaultButton(box.addButton(QMessageBox::Yes));
            box.setEscapeButton(box.addButton(QMessageBox::No));
            break;
        case MessageButtons::YesNoCancel:
            box.setDefaultButton(box.addButton(QMessageBox::Yes));
            // No is neither the default nor the escape button, so Enter gives Yes and Escape gives
            // Cancel.
            box.addButton(QMessageBox::No);
            box.setEscapeButton(box.addButton(QMessageBox::Cancel));
            break;
        }
        box.exec();
        // Any result other than the four standard buttons, including no clicked button at all,
        // goes to DismissAnswer for the request's button set.
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        default:
            return DismissAnswer(request.buttons);
        }
    }
};

// The installed service, not owned here; null means each call builds its own Qt service.
MessageBoxService* g_service = nullptr;

} // namespace

// Nothing is deleted: the caller owns both pointers and can put the returned one back later.
MessageBoxService* SetMessageBoxService(MessageBoxService* service) {
    MessageBoxService* old = g_service;
    g_service = service;
    return old;
}

MessageAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (g_service != nullptr) {
        return g_service->Show(request);
    }
    // A new Qt service for each call; it keeps no state between boxes.
    QtMessageBoxService qt;
    return qt.Show(request);
}

// For example, a Yes/No box closed without a choice gives No, OK/Cancel and Yes/No/Cancel give
// Cancel, and a lone OK gives Ok.
MessageAnswer DismissAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        break;
    }
    return MessageAnswer::Cancel;
}

bool AnswerFits(MessageButtons buttons, MessageAnswer answer) {
    switch (buttons) {
    case MessageButtons::Ok:
        return answer == MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        return answer == MessageAnswer::Ok || answer == MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        // Yes, No and Cancel all fit a Yes/No/Cancel box; Ok is the only answer that does not.
        return answer != MessageAnswer::Ok;
    }
    // Reached only by a value outside the four listed cases.
    return false;
}

} // namespace platform
