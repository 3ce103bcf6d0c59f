// zor::TReadForm, the dialog "Read settings from ZOR box": it listens with a
// TLineMessageReader on the port chosen in the main window until the box
// has sent all six kinds of report line, then closes the port, shows the
// box's serial number, firmware and description and enables OK. The caller
// takes the comment and settings lines from Slot() after OK.
//
// A 500 ms timer follows the main window's port box (a port that the
// automatic port update chose moves the reader there) and looks at the
// reader's new-message flag. The dialog is made for each reading and run
// modally over the main window.
#pragma once

#include "configurator/line_message_reader.h"
#include "ui_zor_read_form.h"

#include <QDialog>
#include <QTimer>
#include <string>

class QComboBox;

namespace zor {

class TReadForm : public QDialog, private Ui::TReadForm {
    Q_OBJECT

public:
    // portBox: the main window's port box, whose chosen item the dialog
    // follows (none: no port).
    explicit TReadForm(QWidget* owner = nullptr, const QComboBox* portBox = nullptr);
    ~TReadForm() override;
    TReadForm(const TReadForm&) = delete;
    TReadForm& operator=(const TReadForm&) = delete;

    const Ui::TReadForm& Controls() const { return *this; }

    // The port the reader listens on; set it before the dialog is shown.
    const std::string& PortName() const { return FPortName; }
    void SetPortName(std::string port) { FPortName = std::move(port); }
    // A slot's text (tag letter and payload); final once OK is enabled.
    std::string Slot(TMessageKind kind) const { return FReader.Slot(kind); }
    // Whether the reader's thread runs and on which port it has the port open.
    bool Listening() const { return FReader.ThreadRunning(); }
    std::string ListeningPort() const { return FReader.PortName(); }
    bool TimerActive() const { return Timer.isActive(); }

    // The handlers of the form.
    void FormShow();
    void TimerTimer();
    void OkButtonClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Listens on the dialog's port when it opens.
    void Listen();
    // All six kinds have come: the reader is closed and the results shown.
    void ShowResults();

    std::string FPortName;
    TLineMessageReader FReader;
    QTimer Timer;
    const QComboBox* FPortBox;
};

} // namespace zor
