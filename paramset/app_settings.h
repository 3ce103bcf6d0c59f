// The editor's view of a parameter set and the two mappings between it and
// the parameter record. Every value the editor's lists and fields cannot show
// travels as a key line of the parameter-set format in ExpertLines; such a
// line wins over the editor's value for the same key.
#pragma once

#include "paramset/parameter_block.h"

#include <array>
#include <string>

namespace paramset {

class TAppSettings {
public:
    // -1 in an int field: the editor does not show the value (its line is
    // in ExpertLines). StartSpeed and StopSpeed count only with the flash
    // lamp item 1 (GSF) or 2 (RBD).
    std::string Description; // becomes the record's comment
    int VehicleTypeIndex = -1;
    int CylinderCountIndex = -1;
    int FiringOrderIndex = -1;
    int FlashLampModeIndex = -1;
    int StartSpeed = 0; // GSF speed or RBD begin, rpm
    int StopSpeed = 0;  // RLF speed or RBD end, rpm
    int RestartModeIndex = -1;
    int CycleSize = -1;      // degrees
    int MinSpeed = -1;       // rpm
    std::string ExpertLines; // key lines, each ended by CR LF
};

// The editor's lists: item texts and the record values they stand for.
struct ListItem {
    const char* text;
    int value;
};
inline constexpr std::array<ListItem, 3> kVehicleTypeItems{{
    {"Road vehicle (standard)", 0}, // MaxBreakDuration
    {"Off-road vehicle / Enduro", 1},
    {"Autocross car", 4},
}};
inline constexpr std::array<ListItem, 6> kCylinderCountItems{{
    {"Single cylinder engine", 1}, // IgnitionCount
    {"2 cylinder engine", 2},
    {"3 cylinder engine", 3},
    {"4 cylinder engine", 4},
    {"6 cylinder engine", 6},
    {"8 cylinder engine", 8},
}};
// Even: CylinderCount 1; uneven: CylinderCount = the cylinder item's IgnitionCount.
inline constexpr std::array<const char*, 2> kFiringOrderItems{
    {"Even firing order", "Uneven firing order"}};
inline constexpr std::array<const char*, 3> kFlashLampModeItems{
    {"Not available", "Gear Shift Flash (= GSF)", "Rev Bar Display (= RBD)"}};
inline constexpr std::array<const char*, 3> kRestartModeItems{
    {"Hard", "Medium (standard)", "Soft"}};
// RestartMode by restart item, for 1 or 2 cylinders and for 3 or more.
inline constexpr std::array<int, 3> kRestartModeFewCylinders{1, 3, 2};
inline constexpr std::array<int, 3> kRestartModeManyCylinders{3, 2, 4};

// With the lamp mode RBD the RLF speed is derived:
// RbdBegin + 1.1 * (RbdEnd - RbdBegin), rounded half away from zero.
long RbdRlfSpeed(long rbdBegin, long rbdEnd);

// Fills the set from the editor's values through the in-memory parameter-set
// reader; the expert lines come first, so that they win. The result is the
// reader's: true when the values form a usable set.
bool AppSettingsToBlock(ParameterSet& set, const TAppSettings& settings);

// Fills the editor's values from the record, with an expert line for every
// value the editor cannot show. ExpertLines starts empty. Always true.
bool BlockToAppSettings(const ParameterBlock& block, TAppSettings& settings);

} // namespace paramset
