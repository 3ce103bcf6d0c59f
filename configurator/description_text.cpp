/*
 * Builds the automatic description by adding one fragment for each editor value that differs from
 * a plain setup, joining them with ", " and cutting the text to kDescriptionLength characters.
 */
#include "configurator/description_text.h"

#include "configurator/field_validation.h"
#include "platform/text.h"

#include <array>

namespace zor {
namespace {

// The number of cylinders of each item of the engine-type list.
constexpr std::array<int, 6> kCylinders{1, 2, 3, 4, 6, 8};

std::string Number(int value) {
    return platform::FormatInt(value);
}

// With the GSF item, both speeds give "GSF=a-b", only a start gives "GSF=a" and only a stop gives
// "RLF=b"; item 2 gives "RBD=a-b" only when the stop is non-zero. For example, GSF with 9000 and
// 9500 gives "GSF=9000-9500".
std::string LampFragment(int lampItem, int a, int b) {
    if (lampItem == kGsfLampItem) {
        if (a != 0 && b != 0) {
            return "GSF=" + Number(a) + "-" + Number(b);
        }
        if (a != 0) {
            return "GSF=" + Number(a);
        }
        if (b != 0) {
            return "RLF=" + Number(b);
        }
        return {};
    }
    if (lampItem == 2 && b != 0) {
        return "RBD=" + Number(a) + "-" + Number(b);
    }
    return {};
}

} // namespace

// An empty first text adds no separator, so the description never starts with ", ".
std::string JoinWithComma(std::string_view first, std::string_view second) {
    if (first.empty()) {
        return std::string(second);
    }
    std::string joined(first);
    joined += ", ";
    joined += second;
    return joined;
}

std::string BuildAutoDescription(const TDescriptionValues& v) {
    std::string text;
    // Empty fragments are skipped, so a lamp mode that yields nothing leaves no stray comma.
    const auto add = [&text](std::string_view fragment) {
        if (!fragment.empty()) {
            text = JoinWithComma(text, fragment);
        }
    };
    if (v.vehicleTypeIndex == 1) {
        add("Off-road");
    } else if (v.vehicleTypeIndex == 2) {
        add("Autocross");
    }
    // An index outside the six items, such as -1 for no selection, adds no cylinder fragment.
    if (v.cylinderCountIndex >= 0 && v.cylinderCountIndex < static_cast<int>(kCylinders.size())) {
        add("Cyl=" + Number(kCylinders[static_cast<std::size_t>(v.cylinderCountIndex)]));
    }
    if (v.firingOrderIndex == 1) {
        add("uneven");
    }
    if (v.restartModeIndex == 0) {
        add("hard");
    } else if (v.restartModeIndex == 2) {
        add("soft");
    }
    // Values equal to the standard ones are left out to keep the text short.
    if (v.cycleSizeEnabled && v.cycleSize != kStandardCycleSize) {
        add("ICSize=" + Number(v.cycleSize));
    }
    if (v.minEngineSpeedEnabled && v.minEngineSpeed != kStandardMinEngineSpeed) {
        add("nMin=" + Number(v.minEngineSpeed));
    }
    add(LampFragment(v.flashLampModeIndex, v.startSpeed, v.stopSpeed));
    if (!v.memoEmpty) {
        add("...");
    }
    if (text.size() > kDescriptionLength) {
        text.resize(kDescriptionLength);
    }
    return text;
}

} // namespace zor
