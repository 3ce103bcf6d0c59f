// What ZOR remembers between runs, in the settings store: the serial port
// under TORVIK's key with the sub-key "ZOR" (so that a TORVIK configured with
// Reg=ZOR proposes the same port), and under ZOR's own key the window's
// position, the automatic port update and the recent files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// TORVIK's key with ZOR's sub-key, which holds Port.
std::string ZorPortKey();

// The room the store gives the value Port, its terminating NUL counted.
inline constexpr std::size_t kPortValueBytes = 50;

struct TZorStoredSettings {
    std::string port;                  // empty: none chosen
    std::optional<std::uint32_t> left; // the window's position, as stored
    std::optional<std::uint32_t> top;
    bool autoUpdatePort = true;
    std::vector<std::string> recentFiles; // most recent first
};

// The settings as stored; what is missing or unreadable keeps the default
// of TZorStoredSettings. Only recent files that exist as files are taken,
// each once.
TZorStoredSettings ReadZorSettings();

// Stores the settings at the window's close: Port only when one is chosen;
// Left, Top and AutoUpdatePort; RecentFile0 up for the list, and the
// RecentFile values beyond it up to RecentFile8 deleted. Failures of single
// writes are not reported.
void WriteZorSettings(const TZorStoredSettings& settings, int left, int top);
