/*
 * Gives serial port names from one of two sources: with a device folder set, the character devices
 * in that folder; otherwise the entries of the sysfs tty class folder, each kept only when it has
 * a device entry and is not an 8250-style slot without a UART. ForEachEntry walks either folder,
 * and a folder that cannot be opened gives no list rather than an empty one.
 */
#include "platform/serial_port_names.h"

#include "platform/device_folder.h"
#include "platform/serial.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace platform {
namespace {

// Calls f with every entry name of a folder except "." and ".."; false when
// the folder cannot be read.
template <typename F>
bool ForEachEntry(const std::string& folder, F f) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    // readdir hands out entries in the folder's own order, so the names come back unsorted.
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            f(name);
        }
    }
    ::closedir(dir);
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// An 8250-style port that the kernel registered without finding a UART.
bool IsEmptyUartSlot(const std::string& entry, const std::string& name) {
    if (name.rfind("ttyS", 0) != 0) {
        return false;
    }
    // A missing or unreadable type file, or one holding no number, leaves type at -1, so the port
    // is kept.
    std::ifstream in(entry + "/type");
    long type = -1;
    return (in >> type) && type == 0;
}

} // namespace

std::optional<std::vector<std::string>> SystemSerialPortNames() {
    if (DeviceFolderSetting()) {
        return FolderSerialPortNames(DeviceFolder());
    }
    return SysfsSerialPortNames("/sys/class/tty");
}

std::optional<std::vector<std::string>> SysfsSerialPortNames(const std::string& classFolder) {
    std::vector<std::string> names;
    const bool read = ForEachEntry(classFolder, [&](const std::string& name) {
        const std::string entry = classFolder + "/" + name;
        // Entries with no device entry are left out.
        if (IsValidPortName(name) && Exists(entry + "/device") && !IsEmptyUartSlot(entry, name)) {
            names.push_back(name);
        }
    });
    if (!read) {
        return std::nullopt;
    }
    return names;
}

std::optional<std::vector<std::string>> FolderSerialPortNames(const std::string& folder) {
    std::vector<std::string> names;
    const bool read = ForEachEntry(folder, [&](const std::string& name) {
        struct stat st {};
        // stat follows links, so a link to a character device counts as a port.
        if (IsValidPortName(name) && ::stat((folder + "/" + name).c_str(), &st) == 0 &&
            S_ISCHR(st.st_mode)) {
            names.push_back(name);
        }
    });
    if (!read) {
        return std::nullopt;
    }
    return names;
}

const std::vector<std::string>& ProbedPortNames() {
    // Built once, on the first call: three prefixes times 256 numbers, 768 names.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
            for (int n = 0; n <= 255; ++n) {
                v.push_back(prefix + std::to_string(n));
            }
        }
        return v;
    }();
    return names;
}

} // namespace platform
