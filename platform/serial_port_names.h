// Where the names of the machine's serial ports come from. With a device
// folder set (device_folder.h: a test's folder or ZOR_DEV_DIR), the ports are
// the terminals in that folder; otherwise the system's
// list in /sys/class/tty: entries backed by a device (a "device" link), but
// no 8250-style ttyS port whose "type" is 0 (no hardware behind it).
// When neither gives a list, callers probe ProbedPortNames().
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The port names the system lists, in the order it gives them (not
// sorted); nothing when the list itself cannot be read (a missing folder).
// Only names that IsValidPortName accepts are given.
std::optional<std::vector<std::string>> SystemSerialPortNames();

// The list from a sysfs tty class folder (normally /sys/class/tty).
std::optional<std::vector<std::string>> SysfsSerialPortNames(const std::string& classFolder);

// The terminals (character devices, links followed) in a device folder.
std::optional<std::vector<std::string>> FolderSerialPortNames(const std::string& folder);

// The names tried one by one when the system gives no list, in this order:
// ttyS0 to ttyS255, ttyUSB0 to ttyUSB255, ttyACM0 to ttyACM255.
const std::vector<std::string>& ProbedPortNames();

} // namespace platform
