// The serial port menu and the port box of the tool bar.
#include "configurator/main_form.h"

namespace zor {

void TMainForm::RefreshPortMenu() {
    // Listing the serial ports comes with the port menu.
}

void TMainForm::HandleDeviceChange() {
    // Following plugged and pulled ports comes with the port menu.
}

void TMainForm::ComClick(QAction* item) {
    (void)item; // Choosing a port comes with the port menu.
}

void TMainForm::PortComboBoxChange() {
    // Choosing a port comes with the port menu.
}

void TMainForm::AutoUpdateClick() {
    // The automatic port update comes with the port menu.
}

void TMainForm::DisableHardwareCommands() {
    // Locking the hardware commands comes with the port menu.
}

void TMainForm::EnableHardwareCommands() {
    // Unlocking the hardware commands comes with the port menu.
}

} // namespace zor
