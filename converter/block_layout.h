// The box's 256-byte parameter block as the converter fills it.
// Stand-in until the shared parameter block of paramset/ is available.
#pragma once

#include <cstdint>

namespace converter {

#pragma pack(push, 1)
// Packed to one byte, so the fields follow each other with no padding.
struct ParameterBlock {
    std::uint16_t Signature;
    std::uint16_t FormatVersion;
    std::uint16_t FixedWord;
    std::uint8_t HardwareConfiguration;
    std::uint8_t RestartMode;
    std::uint8_t MaxBreakDuration;
    std::uint8_t CylinderCount;
    std::uint16_t MinEngineSpeed;
    std::uint16_t TcRpmMin;
    std::uint16_t TcRpmOn;
    std::uint16_t TcRpmOff;
    std::uint16_t TcFlashCycle;
    std::uint8_t TcCount;
    std::uint8_t IgnitionCount;
    std::uint16_t IgnitionCycleSize;
    std::uint16_t RbdBegin;
    std::uint16_t RbdEnd;
    std::uint16_t GsfOn;
    std::uint16_t GsfOff;
    std::uint16_t GsfT0;
    std::uint16_t GsfT1;
    std::uint16_t GsfT2;
    std::uint16_t GsfT3;
    std::uint16_t RlfOn;
    std::uint16_t RlfOff;
    std::uint16_t RlfT1;
    std::uint16_t RlfT2;
    std::uint16_t PopRpm0;
    std::uint16_t PopRpm1;
    std::int8_t PopSet0;
    std::int8_t PopSet1;
    // The numbers take 54 bytes, and the two texts take 128 and 73, so with EndMark the block
    // fills 256 bytes exactly.
    char SettingsDescription[128];
    char Comment[73];
    std::uint8_t EndMark;
};
#pragma pack(pop)
// The build fails if a change to the fields moves the size away from 256 bytes.
static_assert(sizeof(ParameterBlock) == 256);

} // namespace converter
