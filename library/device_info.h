// What a device's bootloader reports about itself and what a firmware section
// says about its firmware. Plain values: copied, cleared ({}) and compared
// field by field by their users.
#pragma once

#include <cstdint>

// The four numbers of the bootloader's "B" reply, in the device's order.
struct TBootloaderVersion {
    std::uint32_t number[4] = {0, 0, 0, 0};

    // A version is valid when its first number is not 0.
    bool IsValid() const { return number[0] != 0; }
    bool operator==(const TBootloaderVersion&) const = default;
};

// The nine values of the device's "C" reply, each named by its tag letter.
// N is the device's serial number.
struct TDeviceInfo {
    std::uint32_t M = 0;
    std::uint32_t H = 0;
    std::uint32_t F = 0;
    std::uint32_t V = 0;
    std::uint32_t D = 0;
    std::uint32_t C = 0;
    std::uint32_t I = 0;
    std::uint32_t N = 0;
    std::uint32_t T = 0;

    bool operator==(const TDeviceInfo&) const = default;
};

// A firmware's name and values, from the device's "D" and "E" replies or from
// a firmware section header (whose u16 values are widened without sign).
struct TFirmwareInfo {
    static constexpr int kNameSize = 72; // at most 71 characters and the NUL

    char name[kNameSize] = {};
    std::uint32_t A = 0;
    std::uint32_t F = 0;
    std::uint32_t V1 = 0;
    std::uint32_t V2 = 0;
    std::uint32_t V3 = 0;
    std::uint32_t B = 0; // shown as the fourth number of the version
    std::uint32_t D = 0; // for the firmware in a device, 0 = not shown

    bool operator==(const TFirmwareInfo&) const = default;
};
