// The device folder a test sets for its own process wins over ZOR_DEV_DIR and
// can be changed while other threads use the ports.
#include "platform/device_folder.h"
#include "platform/serial.h"
#include "platform/serial_port_names.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace {

// Sets ZOR_DEV_DIR (null: unsets it) for one test, before any thread starts,
// and gives back the earlier value.
class Environment {
public:
    // Saves any current ZOR_DEV_DIR before setting the new value, so the destructor can put back
    // exactly what was there, including its absence.
    explicit Environment(const char* value) {
        if (const char* old = std::getenv("ZOR_DEV_DIR")) {
            saved_ = old;
        }
        Set(value);
    }
    ~Environment() { Set(saved_ ? saved_->c_str() : nullptr); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    // Null unsets the variable rather than setting it empty; the table checks that both read as
    // /dev.
    static void Set(const char* value) {
        if (value) {
            ::setenv("ZOR_DEV_DIR", value, 1);
        } else {
            ::unsetenv("ZOR_DEV_DIR");
        }
    }
    // Empty when the variable was unset at construction, so the destructor unsets it again.
    std::optional<std::string> saved_;
};

TEST(DeviceFolderSetting, ATestFolderWinsOverTheEnvironmentUntilItIsCleared) {
    // Each row gives the environment value, the folder this process sets for tests (empty for
    // none), the folder expected, and whether DeviceFolderSetting reports a setting. An empty
    // environment counts as unset, a test folder wins over the environment, a trailing slash is
    // dropped, and the root stays /.
    const struct {
        const char* environment; // null: unset
        const char* testFolder;  // "": none
        const char* folder;
        bool set;
    } table[] = {
        {nullptr, "", "/dev", false},
        {"", "", "/dev", false},
        {"/tmp/env", "", "/tmp/env", true},
        {nullptr, "/tmp/test", "/tmp/test", true},
        {"/tmp/env", "/tmp/test/", "/tmp/test", true},
        {"", "/", "/", true},
    };
    for (const auto& row : table) {
        Environment environment(row.environment);
        const std::string before = platform::SetDeviceFolderForTests(row.testFolder);
        EXPECT_EQ(platform::DeviceFolder(), row.folder) << row.testFolder;
        // Paths are joined with one slash, so the root folder gives /ttyS0 rather than //ttyS0.
        EXPECT_EQ(platform::SerialDevicePath("ttyS0"),
                  std::string(row.folder) + (std::string(row.folder) == "/" ? "" : "/") + "ttyS0");
        EXPECT_EQ(platform::DeviceFolderSetting().has_value(), row.set) << row.testFolder;
        // SetDeviceFolderForTests returns the earlier test folder, so putting back before must
        // return this row's folder, and the next row starts clean.
        EXPECT_EQ(platform::SetDeviceFolderForTests(before), row.testFolder);
    }
}

TEST(DeviceFolderSetting, AMissingTestFolderListsNoPortsInsteadOfTheSystems) {
    Environment environment(nullptr);
    const std::string before = platform::SetDeviceFolderForTests("/nonexistent/zor-ports");
    // The folder is read, not /sys/class/tty: a missing one gives no list.
    EXPECT_EQ(platform::SystemSerialPortNames(), std::nullopt);
    platform::SetDeviceFolderForTests(before);
}

TEST(DeviceFolderSetting, ChangesWhileAnotherThreadLooksUpPorts) {
    const std::string before = platform::SetDeviceFolderForTests("/tmp/a");
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::string folder = platform::DeviceFolder();
            // Any value other than the two written would be a torn read of the shared setting.
            if (folder != "/tmp/a" && folder != "/tmp/b") {
                odd.fetch_add(1);
            }
            platform::SystemSerialPortNames();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        platform::SetDeviceFolderForTests(i % 2 ? "/tmp/a" : "/tmp/b");
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(odd.load(), 0);
    platform::SetDeviceFolderForTests(before);
}

} // namespace
