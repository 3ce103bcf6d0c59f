// The port box follows the machine's serial ports: it is filled anew when
// the list changes, keeps the user's choice by name, and with
// FAutoUpdatePort takes a port that has just appeared, going back to page
// "Start" (and, when the wizard connects by itself, on to connecting again)
// when the wizard was already connecting or showing page "Info".
#include "library/port_list.h"
#include "loader/main_form.h"
#include "platform/device_event.h"
#include "platform/device_watcher.h"
#include "platform/qt_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The size of the list the system is asked for.
constexpr std::uint32_t kPortListBytes = 1024;

// The names of a complete double-NUL list, in its order.
std::vector<std::string> PortNames(const std::array<char, kPortListBytes>& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < list.size() && list[at] != '\0') {
        const std::size_t length = strnlen(list.data() + at, list.size() - at);
        names.emplace_back(list.data() + at, length);
        at += length + 1;
    }
    return names;
}

} // namespace

void TMainForm::RefreshPortList() {
    std::array<char, kPortListBytes> buffer{};
    if (EnumSerialPorts(buffer.data(), kPortListBytes) == 0) {
        return; // the box keeps what it shows; the next change tries again
    }
    std::vector<std::string> ports = PortNames(buffer);
    if (ports == FLastPortList) {
        return;
    }
    FLastPortList = ports;

    const int selected = PortComboBox->currentIndex();
    std::string wanted =
        selected >= 0 ? platform::FromQString(PortComboBox->itemText(selected)) : std::string();
    bool picked = false;
    if (FPortListFirstFill) {
        FPortListFirstFill = false;
    } else if (FSettings.FAutoUpdatePort) {
        for (const std::string& port : ports) {
            bool known = false;
            for (int i = 0; i < PortComboBox->count() && !known; ++i) {
                known = platform::FromQString(PortComboBox->itemText(i)) == port;
            }
            if (!known) {
                wanted = port;
                picked = true;
                break;
            }
        }
    }

    PortComboBox->clear();
    for (const std::string& port : ports) {
        PortComboBox->addItem(platform::ToQString(port));
    }
    PortComboBox->setCurrentIndex(-1);
    if (!wanted.empty()) {
        const auto found = std::find(ports.begin(), ports.end(), wanted);
        if (found != ports.end()) {
            PortComboBox->setCurrentIndex(static_cast<int>(found - ports.begin()));
        }
    }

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
