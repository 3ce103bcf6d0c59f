#include "platform/device_event.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceEvent;

TEST(DeviceEventTest, RefreshFollowsTheRulesOfBothWindowsLines) {
    constexpr std::uint32_t kDbtDevTypVolume = 2;
    constexpr std::uint32_t kDbtDevTypDeviceInterface = 5;
    constexpr std::uint32_t kDbtQueryChangeConfig = 0x0017;
    constexpr std::uint32_t kDbtDeviceQueryRemove = 0x8001;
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
        EXPECT_EQ(event.WindowsEvent(), c.event);
        EXPECT_EQ(event.WindowsDeviceType(), c.deviceType);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event, true), c.refreshOnNt);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event, false), c.refreshOn9x);
        EXPECT_EQ(platform::DeviceEventNeedsRefresh(event), c.refreshOnNt); // Linux is the NT line
    }
}

} // namespace
