// The device watcher of a window that follows the machine's serial ports.
#pragma once

#include <functional>

class QObject;

namespace platform {
class DeviceWatcher;
struct DeviceEvent;
} // namespace platform

// A device watcher owned by owner, already started, that calls onChange with
// every device change it reports (on owner's thread, and never after owner is
// gone). Start it before the first look at the port list, so that no change
// between the two is missed.
platform::DeviceWatcher*
StartPortWatcher(QObject& owner, std::function<void(const platform::DeviceEvent&)> onChange);
