#include "platform/device_event.h"

namespace platform {

std::uint32_t DeviceEvent::WindowsEvent() const {
    switch (kind) {
    case Kind::Arrival:
        return kDbtDeviceArrival;
    case Kind::Removal:
        return kDbtDeviceRemoveComplete;
    case Kind::Other:
        break;
    }
    return kDbtDevNodesChanged;
}

std::uint32_t DeviceEvent::WindowsDeviceType() const {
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
        return ntLine;
    }
}

bool DeviceEventNeedsRefresh(const DeviceEvent& event, bool ntLine) {
    return DeviceEventNeedsRefresh(event.WindowsEvent(), event.WindowsDeviceType(), ntLine);
}

} // namespace platform
