// The editor's three detail levels: which panels each shows, how tall the
// window is, and which levels can show the values being edited. A level
// that hides a value other than its standard cannot be chosen.
#pragma once

#include <array>

namespace zor {

enum class TDetailLevel { Novice, Advanced, Expert };

// What the levels depend on: the restart item, the numbers of the cycle-size
// and minimum-speed fields, and whether the expert memo is empty.
struct TLevelValues {
    int restartModeIndex = -1;
    int cycleSize = 0;
    int minEngineSpeed = 0;
    bool memoEmpty = true;
};

// The restart item "Medium (standard)".
inline constexpr int kStandardRestartModeIndex = 1;

// Restart item 1, cycle size 720, minimum speed 1800 and an empty memo.
bool StandardValuesHold(const TLevelValues& values);

// Whether the level shows every value that differs from its standard:
// Novice needs the standard values, Advanced an empty memo, Expert nothing.
bool LevelCanShow(TDetailLevel level, const TLevelValues& values);

// Which level commands are enabled (Novice, Advanced, Expert).
std::array<bool, 3> EnabledLevelCommands(const TLevelValues& values);

// Whether the level shows the extended panel and the expert panel.
bool ShowsExtendedPanel(TDetailLevel level);
bool ShowsExpertPanel(TDetailLevel level);

// The window's height at the level: the full height (Expert) less the steps
// of the panels it hides.
int LevelHeight(TDetailLevel level, int fullHeight, int extendedStep, int expertStep);

} // namespace zor
