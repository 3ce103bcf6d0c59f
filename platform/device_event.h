// Device changes as the port choosers see them: a port that appears or
// disappears, or some other change of the machine's devices. The watcher
// that reports them on Linux is DeviceWatcher (device_watcher.h); whether an
// event calls for a new look at the port list is decided here, without Qt,
// by the rules of the Windows device-change message, which keep their codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Linux counts as the NT line of Windows wherever a rule depends on the line.
inline constexpr bool kNtLine = true;

// Windows device-change events (the message's first parameter) and the
// device type of a port (the broadcast header's type field).
inline constexpr std::uint32_t kDbtDevNodesChanged = 0x0007;
inline constexpr std::uint32_t kDbtConfigChanged = 0x0018;
inline constexpr std::uint32_t kDbtDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDbtDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDbtDevTypPort = 3;

struct DeviceEvent {
    enum class Kind {
        Arrival, // an entry appeared and can be opened (or waiting for that gave up)
        Removal, // an entry disappeared
        Other,   // something else changed; the list may differ
    };
    Kind kind = Kind::Other;
    // The entry's name in the device folder (ttyUSB0); may be empty for Other.
    std::string name;

    // The event as the Windows message gives it: arrival and removal of a
    // port, or a change of the device tree.
    std::uint32_t WindowsEvent() const;
    std::uint32_t WindowsDeviceType() const; // kDbtDevTypPort, or 0 for Other
};

// True when a device-change message calls for refreshing the port list: a
// configuration change always does; the arrival or removal of a device only
// when it is a port; any other event on the NT line only.
bool DeviceEventNeedsRefresh(std::uint32_t event, std::uint32_t deviceType, bool ntLine);

// The same for a watcher's event on this machine's line.
bool DeviceEventNeedsRefresh(const DeviceEvent& event, bool ntLine = kNtLine);

// A kernel device event as the uevent socket delivers it ("ACTION@DEVPATH",
// then NUL-separated KEY=value fields) read as an event of a terminal:
// "add" with a DEVNAME is its arrival, "remove" its removal, any other
// action a change of kind Other. Nothing for events of other subsystems
// than "tty".
std::optional<DeviceEvent> TtyEventFromKernelMessage(std::string_view message);

} // namespace platform
