/*
 * A dialog that reads a box's settings over the port chosen in the main window's port box. A 500
 * ms timer follows that box, reopening the reader whenever the choice changes, and polls the
 * reader. Once every message has arrived, the timer stops, the reader closes, the labels show
 * serial number, firmware and description, and OK is enabled.
 */
#include "configurator/read_form.h"

#include "configurator/box_report.h"
#include "configurator/port_choice.h"
#include "library/combo_search.h"
#include "library/form_fonts.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QShowEvent>

namespace zor {

TReadForm::TReadForm(QWidget* owner, const QComboBox* portBox) : QDialog(owner), FPortBox(portBox) {
    setupUi(this);
    setFont(FormSansFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Timer.setInterval(500);
    connect(&Timer, &QTimer::timeout, this, &TReadForm::TimerTimer);
    connect(OkButton, &QPushButton::clicked, this, &TReadForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TReadForm::CancelButtonClick);
    Timer.start();
}

TReadForm::~TReadForm() {
    Timer.stop();
    FReader.Close();
}

void TReadForm::showEvent(QShowEvent* event) {
    // Only a show the program asks for starts listening; a spontaneous one, such as restoring a
    // minimised dialog, does not open the reader again.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

// The reader's thread starts only when the port opened.
void TReadForm::Listen() {
    if (FReader.Open(FPortName.c_str())) {
        FReader.StartThread();
    }
}

void TReadForm::FormShow() {
    Listen();
    PortLabel->setText(platform::ToQString(FPortName));
}

void TReadForm::TimerTimer() {
    // Without a port box the name is empty. A changed choice clears the label while the port is
    // reopened, then shows the new name.
    const std::string port = FPortBox != nullptr ? SelectedComboItem(*FPortBox) : std::string();
    if (port != FPortName) {
        FPortName = port;
        PortLabel->setText(QString());
        Listen();
        PortLabel->setText(platform::ToQString(FPortName));
    }
    bool all = false;
    // Results are shown only once the reader reports that all messages have come.
    if (FReader.TakeNewMessage(&all) && all) {
        ShowResults();
    }
}

void TReadForm::ShowResults() {
    Timer.stop();
    FReader.Close();
    const std::string device = FReader.Slot(mkM);
    const std::string firmware = FReader.Slot(mkA);
    TBoxDeviceInfo deviceInfo;
    ParseDeviceInfoMessage(&deviceInfo, device.c_str());
    TBoxFirmwareInfo firmwareInfo;
    ParseFirmwareInfoMessage(&firmwareInfo, firmware.c_str());
    const std::string comment = FReader.Slot(mkC);
    InfoLabel->hide();
    SerialNumberLabel->setText(platform::ToQString(SerialNumberText(deviceInfo)));
    FirmwareLabel->setText(
        platform::ToQString(FirmwareText(FReader.Slot(mkN).c_str(), firmwareInfo)));
    DescriptionLabel->setText(platform::ToQString(comment.substr(1)));
    OkButton->setEnabled(true);
    OkButton->setFocus();
}

void TReadForm::OkButtonClick() {
    done(QDialog::Accepted);
}

void TReadForm::CancelButtonClick() {
    done(QDialog::Rejected);
}

} // namespace zor
