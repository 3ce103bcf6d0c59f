/*
 * Writes the NUL-separated port list into a caller buffer, from the system's sorted list or else
 * by probing, then splits it into names and chooses the selection for a refilled chooser.
 * AppendName keeps one byte free, so the closing NUL always lands inside the buffer.
 */
#include "library/port_list.h"

#include "platform/serial.h"
#include "platform/serial_port_names.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The size of the list the port choosers ask the system for.
constexpr std::uint32_t kPortListBytes = 1024;

// Appends name and its NUL when they leave at least one byte free for the
// final NUL; false (nothing written) otherwise.
bool AppendName(char* buffer, std::uint32_t size, std::uint32_t& used, const std::string& name) {
    // used stays below size because each append leaves a byte free. With size 8, ttyS0 needs 6 < 8
    // and leaves used at 6; a second five-letter name then needs 6 >= 2 and fails.
    const std::uint64_t free = size - used;
    if (static_cast<std::uint64_t>(name.size()) + 1 >= free) {
        return false;
    }
    std::memcpy(buffer + used, name.c_str(), name.size() + 1);
    used += static_cast<std::uint32_t>(name.size() + 1);
    return true;
}

// Writes names as a complete list; false as soon as one does not fit.
bool WriteList(char* buffer, std::uint32_t size, const std::vector<std::string>& names) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    std::uint32_t used = 0;
    for (const std::string& name : names) {
        if (!AppendName(buffer, size, used, name)) {
            return false;
        }
    }
    buffer[used] = '\0';
    return true;
}

} // namespace

int EnumSerialPorts(char* buffer, std::uint32_t size) {
    // A failed read may leave the buffer partly written; probing rewrites it from the start.
    if (ReadSerialCommKey(buffer, size)) {
        SortPortList(buffer, size);
        return 1;
    }
    return ProbeSerialPorts(buffer, size) ? 1 : 0;
}

bool ReadSerialCommKey(char* buffer, std::uint32_t size) {
    const auto names = platform::SystemSerialPortNames();
    return names && WriteList(buffer, size, *names);
}

bool ProbeSerialPorts(char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    std::uint32_t used = 0;
    for (const std::string& name : platform::ProbedPortNames()) {
        if (platform::SerialPortPresent(name) && !AppendName(buffer, size, used, name)) {
            return false;
        }
    }
    buffer[used] = '\0';
    return true;
}

void SortPortList(char* buffer, std::uint32_t size) {
    if (buffer == nullptr) {
        return;
    }
    std::vector<std::string_view> names;
    std::uint32_t pos = 0;
    for (;;) {
        // Running past the buffer, or finding no NUL in the rest of it, means there is no complete
        // list, and the buffer is left unchanged.
        if (pos >= size) {
            return; // no final NUL within the buffer: not a list
        }
        const void* end = std::memchr(buffer + pos, '\0', size - pos);
        if (end == nullptr) {
            return;
        }
        const auto length =
            static_cast<std::uint32_t>(static_cast<const char*>(end) - (buffer + pos));
        // An empty name marks the end, and pos then points at the final NUL: for "b\0A\0\0" the
        // loop stops at 4.
        if (length == 0) {
            break;
        }
        names.emplace_back(buffer + pos, length);
        pos += length + 1;
    }
    std::stable_sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
        return platform::CompareNoCase(a, b) < 0;
    });
    std::string sorted;
    // The rebuilt list is exactly pos + 1 bytes, the original's length, so the copy stays inside
    // the buffer: "b\0A\0\0" becomes "A\0b\0\0", five bytes.
    sorted.reserve(pos + 1);
    for (std::string_view name : names) {
        sorted.append(name);
        sorted.push_back('\0');
    }
    sorted.push_back('\0');
    std::memcpy(buffer, sorted.data(), sorted.size());
}

std::vector<std::string> PortListNames(const char* list, std::size_t size) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // strnlen stops a name that has no NUL at the buffer's end; at then passes size, and the loop
    // ends.
    while (at < size && list[at] != '\0') {
        const std::size_t length = strnlen(list + at, size - at);
        names.emplace_back(list + at, length);
        at += length + 1;
    }
    return names;
}

std::optional<std::vector<std::string>> ListSerialPorts() {
    // The buffer is zero-filled, so reading the whole 1024 bytes still stops at the first empty
    // name.
    std::array<char, kPortListBytes> buffer{};
    if (EnumSerialPorts(buffer.data(), kPortListBytes) == 0) {
        return std::nullopt;
    }
    return PortListNames(buffer.data(), buffer.size());
}

TPortSelection SelectPortAfterChange(const std::vector<std::string>& newPorts,
                                     const std::vector<std::string>& shownPorts,
                                     const std::string& chosen, bool pickNewPort) {
    TPortSelection selection;
    std::string wanted = chosen;
    // With newPorts {ttyS0, ttyUSB0} and shownPorts {ttyS0}, ttyUSB0 is wanted, picked is set and
    // index becomes 1. With no fresh port, the earlier choice is kept.
    if (pickNewPort) {
        const auto fresh =
            std::find_if(newPorts.begin(), newPorts.end(), [&](const std::string& port) {
                return std::find(shownPorts.begin(), shownPorts.end(), port) == shownPorts.end();
            });
        if (fresh != newPorts.end()) {
            wanted = *fresh;
            selection.picked = true;
        }
    }
    // An empty choice, or one that newPorts does not hold, leaves index at -1.
    if (!wanted.empty()) {
        const auto found = std::find(newPorts.begin(), newPorts.end(), wanted);
        if (found != newPorts.end()) {
            selection.index = static_cast<int>(found - newPorts.begin());
        }
    }
    return selection;
}
