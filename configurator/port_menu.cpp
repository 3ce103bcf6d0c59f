// The serial port menu of ZOR's main window: the submenu "Serial &Port" and
// the tool bar's port box show the machine's serial ports and the chosen
// one alike. A device watcher reports ports that are plugged in or pulled
// out; the menu is rebuilt when the list has changed, and with the automatic
// update on a new port becomes the choice. Program and Read need a chosen
// port that is present; all hardware commands are locked during a run.
#include "configurator/main_form.h"
#include "library/combo_search.h"
#include "library/input_colour.h"
#include "library/port_list.h"
#include "platform/device_event.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QMenu>
#include <QPalette>
#include <optional>
#include <string>

namespace zor {
namespace {

// The port an item of the port menu stands for.
std::string ItemPort(const QAction& item) {
    return item.data().toByteArray().toStdString();
}

} // namespace

void TMainForm::ColourPortBox(bool enabled) {
    ColourInput(*PortComboBox, enabled ? QPalette::Base : QPalette::Button, true);
}

void TMainForm::RefreshPortMenu() {
    const std::optional<TPortFollower::Fill> fill =
        FPortFollower.Follow(ListSerialPorts(), FPort, FAutoUpdatePort);
    if (!fill) {
        return;
    }
    FPort = fill->chosen;

    for (QAction* item : COMport->actions()) {
        COMport->removeAction(item);
        item->deleteLater();
    }
    PortComboBox->clear();
    const int selected = fill->selected;
    for (const std::string& port : fill->ports) {
        QAction* item = COMport->addAction(platform::ToQString(port));
        item->setCheckable(true);
        item->setChecked(PortComboBox->count() == selected);
        item->setData(QByteArray::fromStdString(port));
        connect(item, &QAction::triggered, this, [this, item] { ComClick(item); });
        PortComboBox->addItem(platform::ToQString(port));
    }
    PortComboBox->setCurrentIndex(selected);

    if (FProgrammingActive) {
        return; // the end of the run sets the commands
    }
    const bool ports = PortComboBox->count() > 0;
    if (!ports && PortComboBox->hasFocus()) {
        DescriptionEdit->setFocus();
    }
    COMport->menuAction()->setEnabled(ports);
    PortComboBox->setEnabled(ports);
    ColourPortBox(ports);
    Program->setEnabled(selected >= 0); // the menu item and ProgramToolButton
    NewCOM->setEnabled(selected >= 0);  // the menu item and ReadToolButton
}

void TMainForm::HandleDeviceChange(const platform::DeviceEvent& event) {
    if (platform::DeviceEventNeedsRefresh(event)) {
        RefreshPortMenu();
    }
}

void TMainForm::ComClick(QAction* item) {
    if (item == nullptr) {
        return;
    }
    for (QAction* other : COMport->actions()) {
        other->setChecked(other == item);
    }
    FPort = ItemPort(*item);
    if (!FProgrammingActive) {
        Program->setEnabled(true);
        NewCOM->setEnabled(true);
    }
    if (platform::FromQString(PortComboBox->currentText()) != FPort) {
        const int index = FindComboItem(*PortComboBox, FPort);
        if (index >= 0) {
            PortComboBox->setCurrentIndex(index);
        }
    }
}

void TMainForm::PortComboBoxChange() {
    const std::string text = platform::FromQString(PortComboBox->currentText());
    for (QAction* item : COMport->actions()) {
        if (ItemPort(*item) == text) {
            ComClick(item);
            return;
        }
    }
}

void TMainForm::AutoUpdateClick() {
    FAutoUpdatePort = !FAutoUpdatePort;
    AutoUpdate->setChecked(FAutoUpdatePort);
}

void TMainForm::DisableHardwareCommands() {
    if (PortComboBox->hasFocus()) {
        DescriptionEdit->setFocus();
    }
    PortComboBox->setEnabled(false);
    ColourPortBox(false);
    COMport->menuAction()->setEnabled(false);
    Program->setEnabled(false);
    NewCOM->setEnabled(false);
    AutoUpdate->setEnabled(false);
}

void TMainForm::EnableHardwareCommands() {
    if (PortComboBox->count() > 0) {
        PortComboBox->setEnabled(true);
        ColourPortBox(true);
        COMport->menuAction()->setEnabled(true);
    }
    AutoUpdate->setEnabled(true);
    Program->setEnabled(true);
    NewCOM->setEnabled(true);
}

} // namespace zor
