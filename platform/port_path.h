// Port names written as paths. A serial port is named by its bare name in the
// device folder (ttyUSB0); users and packages also write the device path
// (/dev/ttyUSB0) or a stable link to it (/dev/serial/by-id/usb-...). Both
// stand for the bare name of the entry of the device folder they lead to.
#pragma once

#include <string>

namespace platform {

// The bare port name that text stands for. A text without "/" is a name
// already and comes back unchanged. A path whose folder is the device folder
// (DeviceFolder(), compared after resolving links of both folders) gives its
// last part, whether or not the port exists now; a symbolic link elsewhere
// is followed, one link at a time, until it reaches an entry of the device
// folder. Any other path (no such link, a loop, a target outside the device
// folder) comes back unchanged: it names no port, and the port lookup then
// finds nothing.
std::string PortNameFromPath(const std::string& text);

} // namespace platform
