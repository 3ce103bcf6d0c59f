/*
 * Corrects field values as pure functions, so the editors only read, correct and write back. Rule:
 * a GSF pair keeps start < stop by moving the other speed.
 */
#include "configurator/field_validation.h"

#include <algorithm>

namespace zor {

TSpeedPair CorrectStartSpeed(int lampItem, TSpeedPair speeds) {
    int& a = speeds.start;
    int& b = speeds.stop;
    if (lampItem == kGsfLampItem) {
        if (a != 0) {
            a = std::clamp(a, kLowestSpeed, kHighestSpeed);
        }
        if (a != 0 && b != 0 && a >= b) {
            if (a == kHighestSpeed) {
                // Example: a 20000, b 15000 gives a 19999 and b 20000, keeping b within limits.
                a = kHighestSpeed - 1;
            }
            b = a + 1;
        }
    } else {
        // Example: a 500, b 0 gives 1000 and 1000.
        a = std::clamp(a, kLowestSpeed, kHighestSpeed);
        if (a > b) {
            b = a;
        }
    }
    return speeds;
}

TSpeedPair CorrectStopSpeed(int lampItem, TSpeedPair speeds) {
    int& a = speeds.start;
    int& b = speeds.stop;
    if (lampItem == kGsfLampItem) {
        if (b != 0) {
            b = std::clamp(b, kLowestSpeed, kHighestSpeed);
        }
        if (a == 0 && b == 0) {
            b = kLowestSpeed;
        } else if (a != 0 && b != 0 && b <= a) {
            // Example: a 5000, b 1000 gives b 1001, a 1000.
            if (b == kLowestSpeed) {
                b = kLowestSpeed + 1;
            }
            a = b - 1;
        }
    } else {
        b = std::clamp(b, kLowestSpeed, kHighestSpeed);
        if (b < a) {
            b = a;
        }
    }
    return speeds;
}

int CorrectCycleSize(int value) {
    if (value <= 0) {
        return kStandardCycleSize;
    }
    return std::min(value, kHighestCycleSize);
}

int CorrectMinEngineSpeed(int value) {
    // 0 means no minimum, so it skips the clamp.
    if (value == 0) {
        return 0;
    }
    return std::clamp(value, kLowestMinEngineSpeed, kHighestSpeed);
}

} // namespace zor
