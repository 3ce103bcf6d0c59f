// The silent corrections of the editor's numeric fields when the user leaves
// them: the two engine speeds of the flash lamp, the ignition cycle size and
// the minimum engine speed. A field's number is its text's leading decimal
// integer (platform::AtoL: blanks and a sign first, 0 without digits, held
// at the 32-bit limits).
#pragma once

namespace zor {

// The flash lamp item whose speed rules differ from the others'.
inline constexpr int kGsfLampItem = 1;

inline constexpr int kLowestSpeed = 1000;   // rpm, a lamp speed that is not 0
inline constexpr int kHighestSpeed = 20000; // rpm, any speed field
inline constexpr int kStandardCycleSize = 720;
inline constexpr int kHighestCycleSize = 65535;
inline constexpr int kStandardMinEngineSpeed = 1800;
inline constexpr int kLowestMinEngineSpeed = 500;

// The first (GSF speed or bar start) and the second (RLF speed or bar end)
// engine speed.
struct TSpeedPair {
    int start = 0;
    int stop = 0;
    bool operator==(const TSpeedPair&) const = default;
};

// Leaving the first speed field. With the GSF lamp (kGsfLampItem) a speed is
// 0 (unused) or within 1000..20000, and two used speeds keep start < stop by
// moving the second; with any other lamp item both lie within 1000..20000
// and the second is raised to the first.
TSpeedPair CorrectStartSpeed(int lampItem, TSpeedPair speeds);

// Leaving the second speed field: as above, but the first speed gives way
// (GSF), and two unused GSF speeds make the second 1000.
TSpeedPair CorrectStopSpeed(int lampItem, TSpeedPair speeds);

// kStandardCycleSize for a value of 0 or below, at most 65535.
int CorrectCycleSize(int value);

// 0 stays 0 (no minimum); any other value within 500..20000.
int CorrectMinEngineSpeed(int value);

} // namespace zor
