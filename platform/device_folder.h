// Where the serial ports stand when it is not /dev: the folder a test chose
// for this process, else the environment variable ZOR_DEV_DIR (which is how a
// program started by a test learns it). DeviceFolder() (serial.h) turns the
// setting into the folder the port code uses.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Points this process's ports at folder, whatever ZOR_DEV_DIR says; an empty
// folder gives the choice back to ZOR_DEV_DIR. Returns the folder it replaced
// (empty for none). Safe to call while other threads use the ports, unlike
// setenv.
std::string SetDeviceFolderForTests(const std::string& folder);

// The folder set by SetDeviceFolderForTests, else $ZOR_DEV_DIR when it is set
// and not empty, else nothing (the system's own ports). Read at every call.
std::optional<std::string> DeviceFolderSetting();

} // namespace platform
