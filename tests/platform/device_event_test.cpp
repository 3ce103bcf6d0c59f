/*
 * Tests how device notifications decide whether the port list is refreshed: the Windows rules for
 * the NT line and the 9x line, the Windows message and device type that a watcher's DeviceEvent
 * stands for, and the parsing of kernel messages into terminal events. The raw-number overload,
 * the DeviceEvent overload and TtyEventFromKernelMessage are each checked against a table whose
 * rows name the expected result.
 */
#include "platform/device_event.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceEvent;

TEST(DeviceEventTest, RefreshFollowsTheRulesOfBothWindowsLines) {
    constexpr std::uint32_t kDbtDevTypVolume = 2;
    constexpr std::uint32_t kDbtDevTypDeviceInterface = 5;
    constexpr std::uint32_t kDbtQueryChangeConfig = 0x0017;
    constexpr std::uint32_t kDbtDeviceQueryRemove = 0x8001;
    // Each row gives an event and device type with the answer expected on NT and on 9x. Port
    // arrivals, port removals and configuration changes refresh on both. Node changes and query
    // events refresh only on NT. Volumes, interfaces and typeless arrivals never refresh.
    const struct {
        std::uint32_t event;
        std::uint32_t deviceType;
        bool nt;
        bool ninetyFive;
    } cases[] = {
        {platform::kDbtConfigChanged, 0, true, true},
        {platform::kDbtConfigChanged, platform::kDbtDevTypPort, true, true},
        {platform::kDbtDeviceArrival, platform::kDbtDevTypPort, true, true},
        {platform::kDbtDeviceRemoveComplete, platform::kDbtDevTypPort, true, true},
        {platform::kDbtDeviceArrival, kDbtDevTypVolume, false, false},
        {platform::kDbtDeviceRemoveComplete, kDbtDevTypDeviceInterface, false, false},
        {platform::kDbtDeviceArrival, 0, false, false},
        {platform::kDbtDevNodesChanged, 0, true, false},
        {kDbtQueryChangeConfig, 0, true, false},
        {kDbtDeviceQueryRemove, platform::kDbtDevTypPort, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(c.event, c.deviceType, true), c.nt)
            << std::hex << c.event << " type " << c.deviceType << " on NT";
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(c.event, c.deviceType, false), c.ninetyFive)
            << std::hex << c.event << " type " << c.deviceType << " on 9x";
    }
}

TEST(DeviceEventTest, AWatcherEventReadsAsTheWindowsMessage) {
    const struct {
        DeviceEvent::Kind kind;
        std::uint32_t event;
        std::uint32_t deviceType;
        bool refreshOnNt;
        bool refreshOn9x;
    } cases[] = {
        {DeviceEvent::Kind::Arrival, platform::kDbtDeviceArrival, platform::kDbtDevTypPort, true,
         true},
        {DeviceEvent::Kind::Removal, platform::kDbtDeviceRemoveComplete, platform::kDbtDevTypPort,
         true, true},
        {DeviceEvent::Kind::Other, platform::kDbtDevNodesChanged, 0, true, false},
    };
    for (const auto& c : cases) {
        DeviceEvent event;
        event.kind = c.kind;
        event.name = "ttyUSB0";
        // A watcher event maps to the Windows message and device type its kind stands for, so the
        // same refresh rule serves both. Other maps to kDbtDevNodesChanged with type 0, which
        // refreshes only on NT.
        EXPECT_EQ(event.WindowsEvent(), c.event);
        EXPECT_EQ(event.WindowsDeviceType(), c.deviceType);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event, true), c.refreshOnNt);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event, false), c.refreshOn9x);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event), c.refreshOnNt); // Linux is the NT line
    }
}

} // namespace

namespace {

TEST(DeviceEventTest, KernelMessagesOfTerminalsBecomeEvents) {
    using namespace std::string_literals;
    // A kernel message is a header such as add@path followed by NUL-separated KEY=value fields;
    // the s suffix keeps the embedded NULs, which a plain C string would cut at the first one.
    const struct {
        const char* what;
        std::string message;
        bool isEvent;
        DeviceEvent::Kind kind;
        const char* name;
    } cases[] = {
        {"a USB adapter plugged in",
         "add@/devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\0ACTION=add\0"
         "DEVPATH=/devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\0SUBSYSTEM=tty\0"
         "MAJOR=188\0MINOR=0\0DEVNAME=ttyUSB0\0SEQNUM=4242\0"s,
         true, DeviceEvent::Kind::Arrival, "ttyUSB0"},
        {"pulled out",
         "remove@/devices/x/tty/ttyACM0\0ACTION=remove\0SUBSYSTEM=tty\0DEVNAME=ttyACM0\0"s, true,
         DeviceEvent::Kind::Removal, "ttyACM0"},
        {"changed", "change@/devices/x/tty/ttyS0\0ACTION=change\0SUBSYSTEM=tty\0DEVNAME=ttyS0\0"s,
         true, DeviceEvent::Kind::Other, "ttyS0"},
        {"no device name", "add@/devices/x\0ACTION=add\0SUBSYSTEM=tty\0"s, true,
         DeviceEvent::Kind::Other, ""},
        {"the USB device, not its terminal",
         "add@/devices/x/1-1\0ACTION=add\0SUBSYSTEM=usb\0DEVNAME=bus/usb/001/002\0"s, false,
         DeviceEvent::Kind::Other, ""},
        {"a subsystem that only begins like it",
         "add@/x\0ACTION=add\0SUBSYSTEM=ttyfoo\0DEVNAME=a\0"s, false, DeviceEvent::Kind::Other, ""},
        {"the last field without its NUL",
         "remove@/x\0ACTION=remove\0DEVNAME=ttyS1\0SUBSYSTEM=tty"s, true,
         DeviceEvent::Kind::Removal, "ttyS1"},
        {"empty", ""s, false, DeviceEvent::Kind::Other, ""},
        {"garbage", "\0\0=\0SUBSYSTEM\0=tty\0"s, false, DeviceEvent::Kind::Other, ""},
    };
    for (const auto& c : cases) {
        // Only SUBSYSTEM equal to exactly tty makes an event, so usb and ttyfoo give none. ACTION
        // chooses the kind: change, or an add with no DEVNAME, reads as Other. DEVNAME gives the
        // name, and a last field without a closing NUL still counts.
        const std::optional<DeviceEvent> event = platform::TtyEventFromKernelMessage(c.message);
        ASSERT_EQ(event.has_value(), c.isEvent) << c.what;
        if (event) {
            EXPECT_EQ(event->kind, c.kind) << c.what;
            EXPECT_EQ(event->name, c.name) << c.what;
        }
    }
}

} // namespace
