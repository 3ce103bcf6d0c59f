// The automatic description: a short text built from the editor's values
// that stands in for a description the user did not give, such as
// "Off-road, Cyl=2, uneven, hard, GSF=9000-9500".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zor {

// The longest description a parameter set carries.
inline constexpr std::size_t kDescriptionLength = 73;

// The second text alone when the first is empty, else both joined by ", ".
std::string JoinWithComma(std::string_view first, std::string_view second);

// The editor's values the description is built from; -1 for a list with no
// item selected. A field that is disabled (its value stands in the memo)
// adds nothing.
struct TDescriptionValues {
    int vehicleTypeIndex = -1;
    int cylinderCountIndex = -1;
    int firingOrderIndex = -1;
    int restartModeIndex = -1;
    bool cycleSizeEnabled = true;
    int cycleSize = 0;
    bool minEngineSpeedEnabled = true;
    int minEngineSpeed = 0;
    int flashLampModeIndex = -1;
    int startSpeed = 0;
    int stopSpeed = 0;
    bool memoEmpty = true;
};

// The automatic description of these values, cut to kDescriptionLength
// characters (possibly in the middle of a fragment).
std::string BuildAutoDescription(const TDescriptionValues& values);

} // namespace zor
