// The port box follows the machine's serial ports: it is filled anew when
// the list changes, keeps the user's choice by name, and with
// FAutoUpdatePort takes a port that has just appeared, going back to page
// "Start" (and, when the wizard connects by itself, on to connecting again)
// when the wizard was already connecting or showing page "Info".
#include "library/combo_search.h"
#include "library/port_list.h"
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/qt_text.h"

#include <optional>
#include <string>

void TMainForm::RefreshPortList() {
    const std::optional<TPortFollower::Fill> fill = FPortFollower.Follow(
        ListSerialPorts(), SelectedComboItem(*PortComboBox), FSettings.FAutoUpdatePort);
    if (!fill) {
        return; // the box keeps what it shows; the next change looks again
    }
    PortComboBox->clear();
    for (const std::string& port : fill->ports) {
        PortComboBox->addItem(platform::ToQString(port));
    }
    PortComboBox->setCurrentIndex(fill->selected);

    // Prev is enabled only while connecting and on page "Info": the new
    // port takes over from the one in use.
    if (fill->picked && PrevButton->isEnabled()) {
        const TWizardState was = FState;
        PrevButtonClick();
        if ((was == wsConnecting || was == wsInfo) && FSettings.FStartPage == 2 &&
            NextButton->isEnabled()) {
            NextButtonClick();
        }
    }
}

void TMainForm::OnDeviceChange(const platform::DeviceEvent& event) {
    if (platform::DeviceEventNeedsRefresh(event)) {
        RefreshPortList();
    }
}
