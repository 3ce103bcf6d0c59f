/*
 * Keeps the test folder under a mutex so that SetDeviceFolderForTests and DeviceFolderSetting can
 * run on different threads; the environment is read only after the lock is released.
 */
#include "platform/device_folder.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_testFolder;

} // namespace

std::string SetDeviceFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string previous = std::move(g_testFolder);
    g_testFolder = folder;
    return previous;
}

std::optional<std::string> DeviceFolderSetting() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // An empty test folder counts as unset, so it hands the choice to ZOR_DEV_DIR.
        if (!g_testFolder.empty()) {
            return g_testFolder;
        }
    }
    const char* env = std::getenv("ZOR_DEV_DIR");
    if (env != nullptr && *env != '\0') {
        return std::string(env);
    }
    return std::nullopt;
}

} // namespace platform
