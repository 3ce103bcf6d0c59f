/*
 * Decides from the level-related field values which detail levels may be chosen and how tall the
 * window is at each. Novice needs standard values and an empty memo, Advanced an empty memo,
 * Expert nothing; hidden panels subtract their heights.
 */
#include "configurator/level_rules.h"

#include "configurator/field_validation.h"

namespace zor {

bool StandardValuesHold(const TLevelValues& values) {
    return values.restartModeIndex == kStandardRestartModeIndex &&
           values.cycleSize == kStandardCycleSize &&
           values.minEngineSpeed == kStandardMinEngineSpeed && values.memoEmpty;
}

bool LevelCanShow(TDetailLevel level, const TLevelValues& values) {
    switch (level) {
    case TDetailLevel::Novice:
        return StandardValuesHold(values);
    case TDetailLevel::Advanced:
        return values.memoEmpty;
    case TDetailLevel::Expert:
        return true;
    }
    // Reached only for a value outside the three enumerators.
    return true;
}

std::array<bool, 3> EnabledLevelCommands(const TLevelValues& values) {
    return {LevelCanShow(TDetailLevel::Novice, values),
            LevelCanShow(TDetailLevel::Advanced, values),
            LevelCanShow(TDetailLevel::Expert, values)};
}

bool ShowsExtendedPanel(TDetailLevel level) {
    return level != TDetailLevel::Novice;
}

bool ShowsExpertPanel(TDetailLevel level) {
    return level == TDetailLevel::Expert;
}

// Example: full 400, steps 80 and 120 give Novice 200, Advanced 280, Expert 400.
int LevelHeight(TDetailLevel level, int fullHeight, int extendedStep, int expertStep) {
    int height = fullHeight;
    if (!ShowsExpertPanel(level)) {
        height -= expertStep;
    }
    if (!ShowsExtendedPanel(level)) {
        height -= extendedStep;
    }
    return height;
}

} // namespace zor
