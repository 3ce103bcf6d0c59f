// Filling the box's parameter block from a parameter-set file the way the
// converter does it: numbers rounded half away from zero and stored by their
// low bits (no clamping), the converter's own defaults and fallback keys, and
// the first broken rule ending the conversion with its message.
#pragma once

#include "converter/ini_file.h"
#include "paramset/parameter_block.h"
#include "platform/text.h"

#include <cstdint>
#include <string>

namespace converter {

// The box's parameter record, shared with ZOR.
using paramset::ParameterBlock;

// The nine positions of the GearLever section. They are stored nowhere in
// the block; with Min equal to Max the set has no gear lever.
struct GearLever {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Idle = 0;
    std::int32_t UpshiftRollMovement = 0;
    std::int32_t UpshiftClawMeetsClaw = 0;
    std::int32_t UpshiftEndStop = 0;
    std::int32_t DownshiftRollMovement = 0;
    std::int32_t DownshiftClawMeetsClaw = 0;
    std::int32_t DownshiftEndStop = 0;

    bool Present() const { return Min != Max; }
};

enum class BlockError {
    None,
    InvalidInputFile,
    FirmwareNameTooLong, // refused without a message
    InvalidGearLever,
    InvalidRestartMode,
    InvalidMaxBreakDuration,
    InvalidCylinderCount,
};

// The line printed for an error; empty for None and FirmwareNameTooLong.
const char* BlockErrorMessage(BlockError error);

// Longest path the converter accepts (a path buffer of 260 with its terminator).
inline constexpr std::size_t kMaxPathLength = 259;

// What the parameter set gives besides the block's settings fields.
struct ParameterSetExtras {
    std::string firmware; // the Firmware value, unresolved
    GearLever gearLever;
};

// A block of 256 zero bytes with Signature, FormatVersion and FixedWord.
ParameterBlock PreparedBlock();

// Fills the settings fields of block (offsets 6 to 53), the firmware name and
// the gear-lever positions, in the order of the rules; stops at the first
// broken rule (the block is then partly filled and must not be used).
BlockError BuildParameterBlock(IniFile& ini, ParameterBlock& block, ParameterSetExtras& extras);

// x >= 0: floor(x + 0.5); x < 0: ceil(x - 0.5).
using platform::RoundHalfAway;

// The number rounded half away from zero, as an integer whose low 32 bits are
// kept as a signed number; a number beyond the signed 64-bit range (or not a
// number) gives 0.
std::int32_t IntegerValue(double x);

// The title of the data file: Title when it has 1 to 78 characters, else the
// input's base name cut to 79 characters.
std::string DataFileTitle(IniFile& ini, const std::string& baseName);

} // namespace converter
