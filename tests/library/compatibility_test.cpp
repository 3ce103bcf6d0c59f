/*
 * Tests how a bootloader file decides whether it fits a device and the firmware it will run with.
 * CheckFirmware judges the firmware header against a device record, and CheckData judges the data
 * header against a device and a firmware record. IsCompatible judges the whole file, and
 * FindCompatible searches a list of files. Files are built by the fixture's MakeFirmware, MakeData
 * and MakeCombined from small specs, and the Device and Firmware helpers build the records they
 * are checked against. Most tests are tables that pair inputs with the verdict they expect.
 */
#include "library/bootloader_files.h"
#include "tools/bootloader_fixtures.h"

#include <gtest/gtest.h>

namespace {

using tools::DataSpec;
using tools::DeviceRanges;
using tools::FirmwareSpec;
using tools::MakeCombined;
using tools::MakeData;
using tools::MakeFirmware;
using tools::Version;

// Sets all nine device fields to one value, so a single number probes every range at once.
TDeviceInfo Device(std::uint32_t value) {
    return {.M = value,
            .H = value,
            .F = value,
            .V = value,
            .D = value,
            .C = value,
            .I = value,
            .N = value,
            .T = value};
}

// Fills only the seven fields the compatibility checks read, in the order A, F, V1, V2, V3, B, D;
// the name and any other fields keep TFirmwareInfo's defaults. B serves as the fourth version part
// in the version test below.
TFirmwareInfo Firmware(std::uint32_t A, std::uint32_t F, std::uint32_t v1, std::uint32_t v2,
                       std::uint32_t v3, std::uint32_t B, std::uint32_t D) {
    TFirmwareInfo info;
    info.A = A;
    info.F = F;
    info.V1 = v1;
    info.V2 = v2;
    info.V3 = v3;
    info.B = B;
    info.D = D;
    return info;
}

// With no specs given, the combined file must accept the extremes 0 and 0xFFFFFFFF in every field,
// through each of the three checks.
TEST(Compatibility, ZeroHeadersFitEverything) {
    const TBootloaderFile file = MakeCombined();
    for (std::uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_TRUE(file.CheckFirmware(Device(v)));
        EXPECT_TRUE(file.CheckData(Device(v), Firmware(v, v, v, v, v, v, v)));
        EXPECT_TRUE(file.IsCompatible(Device(v), Firmware(v, v, v, v, v, v, v)));
    }
}

// Each device range in its place, on both kinds of header.
TEST(Compatibility, DeviceRanges) {
    // Pointers to members let one loop aim the same cases at each of the six ranges in
    // DeviceRanges and at the matching TDeviceInfo field.
    struct Field {
        const char* name;
        std::uint32_t DeviceRanges::*min;
        std::uint32_t DeviceRanges::*max;
        std::uint32_t TDeviceInfo::*value;
    };
    const Field fields[] = {
        {"I", &DeviceRanges::IMin, &DeviceRanges::IMax, &TDeviceInfo::I},
        {"D", &DeviceRanges::DMin, &DeviceRanges::DMax, &TDeviceInfo::D},
        {"H", &DeviceRanges::HMin, &DeviceRanges::HMax, &TDeviceInfo::H},
        {"V", &DeviceRanges::VMin, &DeviceRanges::VMax, &TDeviceInfo::V},
        {"M", &DeviceRanges::MMin, &DeviceRanges::MMax, &TDeviceInfo::M},
        {"C", &DeviceRanges::CMin, &DeviceRanges::CMax, &TDeviceInfo::C},
    };
    // A max below a nonzero min refuses even the min itself ([5,0] refuses 5 and 0). A zero min
    // lets 0xFFFFFFFF through [0,3]. Bounds are inclusive ([2,4] takes 2 and 4), and 1 falls below
    // 0x80000000, so the comparison is unsigned.
    const struct {
        std::uint32_t min, max, value;
        bool fits;
    } cases[] = {
        {5, 0, 5, false},
        {5, 0, 0, false},
        {0, 3, 0xFFFFFFFF, true},
        {2, 4, 1, false},
        {2, 4, 2, true},
        {2, 4, 4, true},
        {2, 4, 5, false},
        {1, 0xFFFFFFFF, 0xFFFFFFFF, true}, // unsigned compare
        {0x80000000, 0xFFFFFFFF, 1, false},
    };
    // Only the field under test gets a range and a value; the others keep their defaults, so a
    // failure points at that one field. Each case runs twice: on a firmware header through
    // CheckFirmware, and on a data header through CheckData with an empty firmware record.
    for (const Field& f : fields) {
        for (const auto& c : cases) {
            DeviceRanges ranges;
            ranges.*f.min = c.min;
            ranges.*f.max = c.max;
            TDeviceInfo device;
            device.*f.value = c.value;
            const TBootloaderFile fw = MakeFirmware({.device = ranges});
            const TBootloaderFile data = MakeData({.device = ranges});
            EXPECT_EQ(fw.CheckFirmware(device), c.fits)
                << f.name << " [" << c.min << ", " << c.max << "] " << c.value;
            EXPECT_EQ(data.CheckData(device, {}), c.fits)
                << f.name << " [" << c.min << ", " << c.max << "] " << c.value;
        }
    }
}

TEST(Compatibility, DeviceFTestWantsTheComplementOnMaskedBits) {
    // On every masked bit, the device's F must hold the opposite of FValue. With value 0 and mask
    // 1, F 1 and 3 fit but 0 and 2 do not, and a zero mask takes any F.
    const struct {
        std::uint32_t value, mask, F;
        bool fits;
    } cases[] = {
        {0, 1, 1, true},  {0, 1, 3, true}, {0, 1, 0, false}, {0, 1, 2, false},
        {1, 1, 0, true},  {1, 1, 2, true}, {1, 1, 1, false}, {1, 1, 3, false},
        {0, 0, 7, true},  {5, 6, 2, true}, // bits 1, 2: value 1,0 so F needs 0,1
        {5, 6, 6, false},
    };
    for (const auto& c : cases) {
        const TBootloaderFile file = MakeFirmware({.device = {.FValue = c.value, .FMask = c.mask}});
        EXPECT_EQ(file.CheckFirmware({.F = c.F}), c.fits)
            << "value " << c.value << " mask " << c.mask << " F " << c.F;
    }
}

TEST(Compatibility, FirmwareFTestMasksWithFItself) {
    // The header's FValue and FMask are 16 bits wide against a 32-bit F. F 0x10001 fits wherever 1
    // does, and a zero mask takes 0xFFFF.
    const struct {
        std::uint16_t value, mask;
        std::uint32_t F;
        bool fits;
    } cases[] = {
        {0, 1, 1, true},  {0, 1, 0x10001, true}, {0, 1, 3, false},
        {0, 1, 0, false}, {2, 1, 3, true},       {0, 0, 0xFFFF, true},
    };
    for (const auto& c : cases) {
        const TBootloaderFile file = MakeData({.FValue = c.value, .FMask = c.mask});
        EXPECT_EQ(file.CheckData({}, Firmware(0, c.F, 0, 0, 0, 0, 0)), c.fits)
            << "value " << c.value << " mask " << c.mask << " F " << c.F;
    }
}

TEST(Compatibility, FirmwareRangesAndVersion) {
    const TBootloaderFile versions =
        MakeData({.versionMin = Version(1, 2, 0, 0), .versionMax = Version(1, 2, 0xFFFF, 0xFFFF)});
    const struct {
        TFirmwareInfo firmware;
        bool fits;
    } cases[] = {
        {Firmware(0, 0, 1, 2, 3, 4, 0), true},
        {Firmware(0, 0, 1, 3, 0, 0, 0), false},
        {Firmware(0, 0, 1, 1, 9, 9, 0), false},
        {Firmware(0, 0, 65537, 2, 3, 4, 0), true}, // V1 counts modulo 65536
        {Firmware(0, 0, 1, 2, 0, 0, 0), true},
        {Firmware(0, 0, 1, 2, 0xFFFF, 0xFFFF, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versions.CheckData({}, c.firmware), c.fits)
            << c.firmware.V1 << "." << c.firmware.V2 << "." << c.firmware.V3 << "." << c.firmware.B;
    }

    // A and B are compared whole with their zero-extended u16 bounds.
    const TBootloaderFile a = MakeData({.AMin = 2, .AMax = 0xFFFF});
    // 0xFFFF equals AMax and fits. 0x10002 would fit if it were cut to 16 bits, so its refusal
    // shows the whole value is compared.
    EXPECT_TRUE(a.CheckData({}, Firmware(0xFFFF, 0, 0, 0, 0, 0, 0)));
    EXPECT_FALSE(a.CheckData({}, Firmware(0x10002, 0, 0, 0, 0, 0, 0)));
    EXPECT_FALSE(a.CheckData({}, Firmware(1, 0, 0, 0, 0, 0, 0)));
    const TBootloaderFile b = MakeData({.BMin = 3, .BMax = 4});
    EXPECT_TRUE(b.CheckData({}, Firmware(0, 0, 0, 0, 0, 4, 0)));
    EXPECT_FALSE(b.CheckData({}, Firmware(0, 0, 0, 0, 0, 0x10004, 0)));
    // D's bounds are full 32-bit values, so the top value fits while 9 falls below DMin 10.
    const TBootloaderFile d = MakeData({.DMin = 10, .DMax = 0xFFFFFFFF});
    EXPECT_TRUE(d.CheckData({}, Firmware(0, 0, 0, 0, 0, 0, 0xFFFFFFFF)));
    EXPECT_FALSE(d.CheckData({}, Firmware(0, 0, 0, 0, 0, 0, 9)));
}

TEST(Compatibility, DataIsTestedAgainstTheFirmwareItWillRunWith) {
    const DataSpec needsV2{.versionMin = Version(2, 0, 0, 0),
                           .versionMax = Version(2, 0xFFFF, 0, 0)};
    const TFirmwareInfo deviceV1 = Firmware(0, 0, 1, 0, 0, 0, 0);
    const TFirmwareInfo deviceV2 = Firmware(0, 0, 2, 5, 0, 0, 0);

    // Data only: the firmware in the device decides.
    const TBootloaderFile dataOnly = MakeData(needsV2);
    EXPECT_TRUE(dataOnly.IsCompatible({}, deviceV2));
    EXPECT_FALSE(dataOnly.IsCompatible({}, deviceV1));

    // Combined: the file's own firmware decides, whatever the device holds.
    const TBootloaderFile withV2 = MakeCombined({.V1 = 2}, needsV2);
    EXPECT_TRUE(withV2.IsCompatible({}, deviceV1));
    const TBootloaderFile withV1 = MakeCombined({.V1 = 1}, needsV2);
    EXPECT_FALSE(withV1.IsCompatible({}, deviceV2));

    // A firmware section that does not fit makes the file unfit.
    const TBootloaderFile badFirmware =
        MakeCombined({.V1 = 2, .device = {.MMin = 5, .MMax = 6}}, needsV2);
    // M 7 lies outside the firmware section's [5,6], so the whole file fails although its version
    // fits. CheckData against the file's own firmware still passes, which shows the refusal comes
    // from the firmware section.
    EXPECT_FALSE(badFirmware.IsCompatible({.M = 7}, deviceV2));
    EXPECT_TRUE(badFirmware.IsCompatible({.M = 6}, deviceV2));
    EXPECT_TRUE(badFirmware.CheckData({.M = 7}, badFirmware.FirmwareInfo));

    // The data section's device ranges count too.
    const TBootloaderFile dataDevice = MakeData({.device = {.CMin = 3, .CMax = 3}});
    EXPECT_FALSE(dataDevice.IsCompatible({.C = 4}, deviceV1));

    // A default file has no sections and accepts empty records.
    EXPECT_TRUE(TBootloaderFile{}.IsCompatible({}, {})); // no sections: nothing to refuse
}

TEST(Compatibility, FindCompatibleTakesTheFirstFit) {
    TBootloaderFiles files;
    // An empty list yields end().
    EXPECT_EQ(files.FindCompatible({}, {}), files.end());

    files.push_back(MakeFirmware({.name = "m1", .device = {.MMin = 1, .MMax = 1}}));
    files.push_back(MakeFirmware({.name = "m2a", .device = {.MMin = 2, .MMax = 2}}));
    files.push_back(MakeFirmware({.name = "m2b", .device = {.MMin = 2, .MMax = 3}}));
    EXPECT_EQ(files.FindCompatible({.M = 9}, {}), files.end());
    // m2a and m2b both take M 2; the one pushed first wins.
    const auto found = files.FindCompatible({.M = 2}, {});
    ASSERT_NE(found, files.end());
    EXPECT_EQ(found->FirmwareName(), "m2a");
    const TBootloaderFiles& constFiles = files;
    // The const overload finds m2b, the only range that holds 3.
    EXPECT_EQ(constFiles.FindCompatible({.M = 3}, {})->FirmwareName(), "m2b");
}

} // namespace
