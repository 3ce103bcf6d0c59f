/*
 * Checks PortNameFromPath, which turns a serial device path into the bare port name and returns
 * any other text as given. The fixture points ZOR_DEV_DIR at a private dev folder with a
 * serial/by-id subfolder, next to a sibling folder named other, so links can be built without
 * touching the system /dev. TearDown restores the variable's earlier state, set or unset.
 */
#include "platform/port_path.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// A device folder of its own (ZOR_DEV_DIR) with by-id links as udev makes them.
class PortPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("ZOR_DEV_DIR");
        hadOld_ = old != nullptr;
        old_ = hadOld_ ? old : "";
        fs::create_directories(dev_ / "serial" / "by-id");
        fs::create_directories(other_);
        setenv("ZOR_DEV_DIR", dev_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("ZOR_DEV_DIR", old_.c_str(), 1);
        } else {
            unsetenv("ZOR_DEV_DIR");
        }
    }
    tools::TempDir temp_;
    const fs::path dev_{fs::path(temp_.Path()) / "dev"};
    const fs::path other_{fs::path(temp_.Path()) / "other"};
    bool hadOld_ = false;
    std::string old_;
};

// A bare name returns itself. A path directly inside the device folder gives its last part,
// whether it exists or not, and even when it is itself a link. Links elsewhere, including a
// relative by-id link and a link to the device folder, are followed until they land in the device
// folder. A link loop, a file, a link to a file, a dangling link and paths outside the folder all
// come back unchanged.
TEST_F(PortPathTest, DevicePathsAndLinksStandForTheBareName) {
    fs::create_symlink("/dev/null", dev_ / "ttyUSB1"); // a port that is itself a link
    // The relative target is resolved from the by-id folder: two levels up is dev_ itself.
    fs::create_symlink("../../ttyUSB0", dev_ / "serial" / "by-id" / "usb-FTDI_A1-if00-port0");
    fs::create_symlink(dev_ / "ttyACM0", dev_ / "serial" / "by-id" / "usb-absolute");
    fs::create_symlink(dev_ / "serial" / "by-id" / "usb-absolute", other_ / "chain");
    fs::create_symlink(dev_, other_ / "devlink");
    // loop1 and loop2 point at each other, so following them never ends in the device folder.
    fs::create_symlink(other_ / "loop2", other_ / "loop1");
    fs::create_symlink(other_ / "loop1", other_ / "loop2");
    fs::create_symlink(other_ / "file.bin", other_ / "to-file");
    tools::WriteFile(other_ / "file.bin", "x");
    const std::string dev = dev_.string();
    const std::string other = other_.string();
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"ttyUSB0", "ttyUSB0"},
        {"COM7", "COM7"},
        {"", ""},
        {dev + "/ttyUSB0", "ttyUSB0"}, // missing now: still the name
        {dev + "/ttyUSB1", "ttyUSB1"}, // not followed past the device folder
        {dev + "//ttyS0", "ttyS0"},
        {dev + "/serial/by-id/usb-FTDI_A1-if00-port0", "ttyUSB0"},
        {dev + "/serial/by-id/usb-absolute", "ttyACM0"},
        {other + "/chain", "ttyACM0"},
        {other + "/devlink/ttyS3", "ttyS3"},
        {other + "/loop1", other + "/loop1"},
        {other + "/file.bin", other + "/file.bin"},
        {other + "/to-file", other + "/to-file"},
        {dev + "/serial/by-id/missing", dev + "/serial/by-id/missing"},
        {"/etc/passwd", "/etc/passwd"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::PortNameFromPath(c.text), c.expected) << c.text;
    }
}

TEST_F(PortPathTest, TheSystemDeviceFolderWithoutTheVariable) {
    unsetenv("ZOR_DEV_DIR");
    // Without the variable, the device folder is /dev. ".." is resolved before the check, and a
    // path outside /dev stays as given.
    EXPECT_EQ(platform::PortNameFromPath("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(platform::PortNameFromPath("/dev/../dev/ttyS1"), "ttyS1");
    EXPECT_EQ(platform::PortNameFromPath("/usr/ttyS1"), "/usr/ttyS1");
}

} // namespace
