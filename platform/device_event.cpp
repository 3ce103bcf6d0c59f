/*
 * Maps DeviceEvent kinds onto the Windows device-change codes so that one rule,
 * DeviceEventNeedsRefresh, decides for Windows messages and Linux watchers alike, and parses
 * kernel uevent messages into DeviceEvents for the tty subsystem.
 */
#include "platform/device_event.h"

namespace platform {

namespace {

// The value of KEY among the NUL-separated "KEY=value" fields of a message.
std::string_view EventField(std::string_view message, std::string_view key) {
    // For "add@/x\0ACTION=add\0DEVNAME=ttyUSB0" and key DEVNAME, the header and ACTION fields fail
    // the test and the view "ttyUSB0" is returned.
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::size_t end = message.find('\0', pos);
        if (end == std::string_view::npos) {
            end = message.size();
        }
        const std::string_view field = message.substr(pos, end - pos);
        // The '=' check keeps a longer key such as SUBSYSTEMX from matching SUBSYSTEM; a field
        // "KEY=" yields an empty value.
        if (field.size() > key.size() && field.substr(0, key.size()) == key &&
            field[key.size()] == '=') {
            return field.substr(key.size() + 1);
        }
        // end + 1 skips the NUL; after the last field it reaches or passes the size and ends the
        // loop.
        pos = end + 1;
    }
    // A missing key gives an empty view, which fails the "tty" test and leaves a name empty.
    return {};
}

} // namespace

std::uint32_t DeviceEvent::WindowsEvent() const {
    switch (kind) {
    case Kind::Arrival:
        return kDbtDeviceArrival;
    case Kind::Removal:
        return kDbtDeviceRemoveComplete;
    case Kind::Other:
        break;
    }
    // Other maps to a change of the device tree, which refreshes only on the NT line.
    return kDbtDevNodesChanged;
}

std::uint32_t DeviceEvent::WindowsDeviceType() const {
    // Only arrivals and removals claim to be ports, which is what makes them refresh.
    return kind == Kind::Other ? 0 : kDbtDevTypPort;
}

bool DeviceEventNeedsRefresh(std::uint32_t event, std::uint32_t deviceType, bool ntLine) {
    switch (event) {
    case kDbtConfigChanged:
        return true;
    case kDbtDeviceArrival:
    case kDbtDeviceRemoveComplete:
        return deviceType == kDbtDevTypPort;
    default:
        // kDbtDevNodesChanged refreshes with ntLine true and is ignored with false.
        return ntLine;
    }
}

bool DeviceEventNeedsRefresh(const DeviceEvent& event, bool ntLine) {
    return DeviceEventNeedsRefresh(event.WindowsEvent(), event.WindowsDeviceType(), ntLine);
}

} // namespace platform

namespace platform {

std::optional<DeviceEvent> TtyEventFromKernelMessage(std::string_view message) {
    if (EventField(message, "SUBSYSTEM") != "tty") {
        return std::nullopt;
    }
    const std::string_view action = EventField(message, "ACTION");
    DeviceEvent event;
    event.name = EventField(message, "DEVNAME");
    // An add or remove without DEVNAME stays Other, so the receiver still looks at the list again.
    if (action == "add" && !event.name.empty()) {
        event.kind = DeviceEvent::Kind::Arrival;
    } else if (action == "remove" && !event.name.empty()) {
        event.kind = DeviceEvent::Kind::Removal;
    }
    return event;
}

} // namespace platform
