/*
 * Reads and writes ZOR's remembered settings through platform::RegistryKey: Port lies under
 * ZorPortKey, and everything else lies under platform::kZorKey. ReadZorSettings starts from the
 * defaults of TZorStoredSettings and fills in each value it can read. WriteZorSettings creates
 * both keys and stores what it is given.
 */
#include "configurator/stored_settings.h"

#include "configurator/recent_file_list.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <algorithm>

namespace {

// A stored text up to its first NUL.
std::string UpToNul(std::string text) {
    // A read value is cut at its first NUL, so a stored terminator and any bytes after it are
    // dropped.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

std::string RecentFileValue(std::size_t index) {
    return "RecentFile" + std::to_string(index);
}

} // namespace

std::string ZorPortKey() {
    return std::string(platform::kTorvikKey) + "\\ZOR";
}

TZorStoredSettings ReadZorSettings() {
    TZorStoredSettings settings;
    platform::RegistryKey portKey;
    if (portKey.Open(ZorPortKey())) {
        if (auto port = portKey.ReadString("Port", kPortValueBytes)) {
            settings.port = UpToNul(std::move(*port));
        }
    }
    platform::RegistryKey key;
    // Without ZOR's own key, the port already read is still returned along with the other
    // defaults.
    if (!key.Open(platform::kZorKey)) {
        return settings;
    }
    settings.left = key.ReadNumber("Left");
    settings.top = key.ReadNumber("Top");
    if (const auto autoUpdate = key.ReadNumber("AutoUpdatePort")) {
        settings.autoUpdatePort = *autoUpdate != 0;
    }
    for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
        auto path = key.ReadString(RecentFileValue(i), kRecentFileValueBytes);
        if (!path) {
            continue;
        }
        std::string file = UpToNul(std::move(*path));
        // Empty values and paths that no longer name a regular file are dropped, so the list never
        // offers a vanished file.
        if (file.empty() || !platform::IsRegularFile(file)) {
            continue;
        }
        // The path is made absolute before the duplicate check, so a relative value and an
        // absolute value for the same file become one entry.
        file = platform::AbsolutePath(file);
        if (std::find(settings.recentFiles.begin(), settings.recentFiles.end(), file) ==
            settings.recentFiles.end()) {
            settings.recentFiles.push_back(std::move(file));
        }
    }
    return settings;
}

void WriteZorSettings(const TZorStoredSettings& settings, int left, int top) {
    {
        platform::RegistryKey portKey;
        if (portKey.Create(ZorPortKey()) && !settings.port.empty()) {
            portKey.WriteString("Port", settings.port);
        }
    }
    platform::RegistryKey key;
    if (!key.Create(platform::kZorKey)) {
        return;
    }
    key.WriteNumber("Left", static_cast<std::uint32_t>(left));
    key.WriteNumber("Top", static_cast<std::uint32_t>(top));
    key.WriteNumber("AutoUpdatePort", settings.autoUpdatePort ? 1u : 0u);
    std::size_t i = 0;
    for (; i < settings.recentFiles.size() && i < kMaxRecentFiles; ++i) {
        key.WriteString(RecentFileValue(i), settings.recentFiles[i]);
    }
    // Values beyond the list are deleted, so a shortened list does not bring old entries back at
    // the next read.
    for (; i < kMaxRecentFiles; ++i) {
        key.DeleteValue(RecentFileValue(i));
    }
}
