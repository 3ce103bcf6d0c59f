// The port box follows the machine's serial ports: it is filled anew when
// the list changes, keeps the user's choice by name, and with
// FAutoUpdatePort takes a port that has just appeared, going back to page
// "Start" (and, when the wizard connects by itself, on to connecting again)
// when the wizard was already connecting or showing page "Info".
#include "library/combo_search.h"
#include "library/port_list.h"
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/device_watcher.h"
#include "platform/qt_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The size of the list the system is asked for.
constexpr std::uint32_t kPortListBytes = 1024;

} // namespace

void TMainForm::RefreshPortList() {
    std::array<char, kPortListBytes> buffer{};
    if (EnumSerialPorts(buffer.data(), kPortListBytes) == 0) {
        return; // the box keeps what it shows; the next change tries again
    }
    std::vector<std::string> ports = PortListNames(buffer.data(), buffer.size());
    if (ports == LastPortList) {
        return;
    }
    LastPortList = ports;

    // The first fill picks no new port, whatever FAutoUpdatePort says.
    const bool pickNewPort = !PortListFirstFill && FSettings.FAutoUpdatePort;
    PortListFirstFill = false;
    const TPortSelection selection = SelectPortAfterChange(
        ports, ComboItems(*PortComboBox), SelectedComboItem(*PortComboBox), pickNewPort);
    const bool picked = selection.picked;

    PortComboBox->clear();
    for (const std::string& port : ports) {
        PortComboBox->addItem(platform::ToQString(port));
    }
    PortComboBox->setCurrentIndex(selection.index);

    // Prev is enabled only while connecting and on page "Info": the new
    // port takes over from the one in use.
    if (picked && PrevButton->isEnabled()) {
        const TWizardState was = FState;
        PrevButtonClick();
        if ((was == wsConnecting || was == wsInfo) && FSettings.FStartPage == 2 &&
            NextButton->isEnabled()) {
            NextButtonClick();
        }
    }
}

void TMainForm::OnDeviceChange(const platform::DeviceEvent& event) {
    if (!FSettings.FPorts.empty()) {
        return; // a fixed port list does not follow the machine
    }
    if (platform::DeviceEventNeedsRefresh(event)) {
        RefreshPortList();
    }
}

void TMainForm::StartPortWatcher() {
    if (FPortWatcher != nullptr) {
        return;
    }
    FPortWatcher = new platform::DeviceWatcher(this);
    connect(FPortWatcher, &platform::DeviceWatcher::DeviceChanged, this,
            &TMainForm::OnDeviceChange);
    FPortWatcher->Start();
}
