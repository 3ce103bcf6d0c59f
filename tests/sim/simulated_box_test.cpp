// A simulated box on a port: the port code finds it in the device folder by
// name and talks to it, several boxes share a folder, and the folder is this
// process's only while the box lives.
#include "platform/device_folder.h"
#include "platform/serial.h"
#include "platform/serial_port_names.h"
#include "sim/simulated_box.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads from the port until text holds want or the box has been quiet for
// the deadline.
std::string ReadUntil(int fd, const std::string& want) {
    std::string text;
    while (text.find(want) == std::string::npos && platform::WaitSerialInput(fd, 10000)) {
        char buffer[256];
        const long n = platform::ReadSerial(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::vector<std::string> ListedPorts() {
    std::vector<std::string> names =
        platform::SystemSerialPortNames().value_or(std::vector<std::string>{"(no list)"});
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SimulatedBox, AnswersOnItsPortInItsDeviceFolder) {
    sim::BoxConfig config;
    config.awake = true;
    sim::SimulatedBox box("ttyUSB3", config);
    EXPECT_EQ(box.PortName(), "ttyUSB3");
    EXPECT_EQ(platform::DeviceFolder(), box.FolderPath());
    EXPECT_EQ(ListedPorts(), std::vector<std::string>{"ttyUSB3"});

    const int fd = platform::OpenSerialPort(box.PortName());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(platform::SetSerialLine(fd, 9600));
    EXPECT_NE(ReadUntil(fd, ">").find('>'), std::string::npos) << "no prompt";
    ASSERT_EQ(platform::WriteSerial(fd, "A", 1, 5000), 1);
    EXPECT_NE(ReadUntil(fd, "R\n").find("R\n"), std::string::npos) << "no answer";
    EXPECT_EQ(box.Commands(), "A");
    platform::CloseSerialPort(fd);
}

TEST(SimulatedBox, BoxesShareAFolderAndTakeItAlongWhenTheyGo) {
    const std::optional<std::string> before = platform::DeviceFolderSetting();
    {
        sim::DeviceFolder folder;
        sim::SimulatedBox first(folder, "ttyUSB0");
        {
            sim::SimulatedBox second(folder, "ttyACM1");
            EXPECT_EQ(second.FolderPath(), folder.Path());
            EXPECT_EQ(ListedPorts(), (std::vector<std::string>{"ttyACM1", "ttyUSB0"}));
        }
        EXPECT_EQ(ListedPorts(), std::vector<std::string>{"ttyUSB0"});
        const std::vector<std::string> child = folder.ChildEnvironment();
        EXPECT_NE(std::find(child.begin(), child.end(), "ZOR_DEV_DIR=" + folder.Path()),
                  child.end());
    }
    EXPECT_EQ(platform::DeviceFolderSetting(), before);
}

TEST(SimulatedBox, AVanishedBoxLeavesNoPortBehind) {
    sim::SimulatedBox box("ttyUSB0");
    box.Box().Disappear();
    // The box's thread takes the port away.
    for (int i = 0; i < 2000 && !box.Box().Gone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(box.Box().Gone());
    EXPECT_FALSE(platform::SerialPortPresent(box.PortName()));
    EXPECT_EQ(ListedPorts(), std::vector<std::string>{});
}

} // namespace
