/*
 * Converts between a parameter block and the editor's TAppSettings. AppSettingsToBlock builds a
 * [Settings] text of CR LF lines (Id, the expert lines, the standard times, the comment, then one
 * group per editor choice) and fills the set through ReadParameterText. BlockToAppSettings maps
 * each block value the editor's lists and fields can show to an index or field, and writes any
 * other as a key line into ExpertLines, setting the matching index or field, where there is one,
 * to -1.
 */
#include "paramset/app_settings.h"

#include "paramset/parameter_set_reader.h"
#include "paramset/value_text.h"
#include "platform/text.h"

#include <cmath>

namespace paramset {

namespace {

using platform::FormatInt;

constexpr const char* kCrLf = "\r\n";

// For example Line("RlfOn", 10500) gives "RlfOn=10500" followed by CR LF.
std::string Line(const char* key, long long value) {
    return std::string(key) + "=" + FormatInt(value) + kCrLf;
}

// The description is one value: a line break or NUL in it must not end the
// line (and start a key line of its own) or cut the text short.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return text;
}

// A NUL would end the text before the editor's own lines.
std::string WithoutNul(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0')
            out += c;
    }
    return out;
}

bool InIndex(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// The position of the first list item with this value, or -1 when none has it.
int CylinderItem(int ignitionCount) {
    for (std::size_t i = 0; i < kCylinderCountItems.size(); ++i) {
        if (kCylinderCountItems[i].value == ignitionCount)
            return static_cast<int>(i);
    }
    return -1;
}

int VehicleItem(int maxBreakDuration) {
    for (std::size_t i = 0; i < kVehicleTypeItems.size(); ++i) {
        if (kVehicleTypeItems[i].value == maxBreakDuration)
            return static_cast<int>(i);
    }
    return -1;
}

// The restart tables have one column for few cylinders and one for many, so the same mode can sit
// at different positions.
int RestartItem(int restartMode, bool fewCylinders) {
    const auto& column = fewCylinders ? kRestartModeFewCylinders : kRestartModeManyCylinders;
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (column[i] == restartMode)
            return static_cast<int>(i);
    }
    return -1;
}

bool GsfSpeedInRange(unsigned speed) {
    return speed == 0 || (speed >= 1000 && speed <= 20000);
}

bool RbdSpeedInRange(unsigned speed) {
    return speed >= 1000 && speed <= 20000;
}

// A speed-ratio line unless the percentage rounds to the readers' default.
void AddRatioLine(std::string& lines, const char* key, std::uint16_t off, std::uint16_t on,
                  int defaultTenths) {
    const double pct = SpeedRatioPercent(off, on);
    if (!PercentIsTenths(pct, defaultTenths))
        lines += std::string(key) + "=" + PercentText(pct) + kCrLf;
}

} // namespace

// The RBD range stretched by 10%: begin 10000 and end 10500 give 10000 + 1.1 × 500 = 10550,
// rounded half away from zero.
long RbdRlfSpeed(long rbdBegin, long rbdEnd) {
    return static_cast<long>(platform::RoundHalfAway(rbdBegin + 1.1 * (rbdEnd - rbdBegin)));
}

bool AppSettingsToBlock(ParameterSet& set, const TAppSettings& s) {
    std::string text = std::string("[Settings]\r\nId=") + kParameterSetId + kCrLf;
    text += WithoutNul(s.ExpertLines);
    // The standard times under the older keys: GsfT1 and the others in the
    // expert lines take precedence over them.
    text += "\r\nT1=100\r\nT2=250\r\nT3=200\r\nT4=100\r\nT5=100\r\n";
    text += "Comment=" + OneLine(s.Description) + kCrLf;
    // An index past the list's end is written as the MaxBreakDuration value itself.
    if (s.VehicleTypeIndex >= 0) {
        const int value = InIndex(s.VehicleTypeIndex, kVehicleTypeItems.size())
                              ? kVehicleTypeItems[s.VehicleTypeIndex].value
                              : s.VehicleTypeIndex;
        text += Line("MaxBreakDuration", value);
    }
    // CylinderCount is either 1 or the ignition count, the two shapes BlockToAppSettings maps back
    // to a list item.
    if (InIndex(s.CylinderCountIndex, kCylinderCountItems.size()) && s.FiringOrderIndex >= 0) {
        const int ignitions = kCylinderCountItems[s.CylinderCountIndex].value;
        text += Line("IgnitionCount", ignitions);
        text += Line("CylinderCount", s.FiringOrderIndex != 0 ? ignitions : 1);
    }
    // Mode 1 writes the speeds as GsfOn and RlfOn; mode 2 as the RBD range with the derived RlfOn
    // and RlfOff at 100%; other modes write no flash-lamp lines, leaving those to the expert
    // lines.
    if (s.FlashLampModeIndex == 1) {
        text += Line("GsfOn", s.StartSpeed);
        text += Line("RlfOn", s.StopSpeed);
    } else if (s.FlashLampModeIndex == 2) {
        text += Line("RbdBegin", s.StartSpeed);
        text += Line("RbdEnd", s.StopSpeed);
        text += Line("RlfOn", RbdRlfSpeed(s.StartSpeed, s.StopSpeed));
        text += "RlfOff=100%\r\n";
    }
    if (InIndex(s.RestartModeIndex, kRestartModeItems.size()) && s.CylinderCountIndex >= 0) {
        const bool few = s.CylinderCountIndex <= 1;
        text += Line("RestartMode", (few ? kRestartModeFewCylinders
                                         : kRestartModeManyCylinders)[s.RestartModeIndex]);
    }
    if (s.CycleSize >= 0)
        text += Line("IgnitionCycleSize", s.CycleSize);
    if (s.MinSpeed >= 0)
        text += Line("MinEngineSpeed", s.MinSpeed);
    return ReadParameterText(set, text);
}

bool BlockToAppSettings(const ParameterBlock& b, TAppSettings& s) {
    std::string& lines = s.ExpertLines;
    lines.clear();

    s.Description = CommentText(b);

    s.VehicleTypeIndex = VehicleItem(b.MaxBreakDuration);
    if (s.VehicleTypeIndex < 0)
        lines += Line("MaxBreakDuration", b.MaxBreakDuration);

    s.CylinderCountIndex = -1;
    // Only CylinderCount 1 or equal to IgnitionCount fits the lists: 4 and 4 give FiringOrderIndex
    // 1, 4 and 1 give 0, while 4 and 2 give -1 with both counts as expert lines.
    if (b.CylinderCount == 1 || b.CylinderCount == b.IgnitionCount) {
        s.CylinderCountIndex = CylinderItem(b.IgnitionCount);
        s.FiringOrderIndex = b.CylinderCount > 1 ? 1 : 0;
    }
    if (s.CylinderCountIndex < 0) {
        s.FiringOrderIndex = -1;
        lines += Line("IgnitionCount", b.IgnitionCount);
        lines += Line("CylinderCount", b.CylinderCount);
    }

    // Flash lamp: the first case that fits decides.
    const bool gsf = GsfValid(b);
    const bool rlf = RlfValid(b);
    const bool rbd = RbdValid(b);
    // GsfOn equal to RlfOn reads as no start speed: both 10000 give start 0.
    const unsigned start = b.GsfOn == b.RlfOn ? 0u : b.GsfOn;
    // With no valid flash-lamp function the editor shows mode 0 with the speeds 10000 and 10500.
    if (!gsf && !rlf && !rbd) {
        s.FlashLampModeIndex = 0;
        s.StartSpeed = 10000;
        s.StopSpeed = 10500;
    } else if ((gsf || rlf) && !rbd && GsfSpeedInRange(b.GsfOn) && GsfSpeedInRange(b.RlfOn) &&
               !(start != 0 && b.RlfOn != 0 && b.GsfOn >= b.RlfOn)) {
        // Mode 1 needs GSF or RLF without RBD, both speeds 0 or 1000 to 20000, and a start below
        // the stop when both are nonzero; GsfOn 9000 with RlfOn 10000 gives 9000 and 10000.
        s.FlashLampModeIndex = 1;
        s.StartSpeed = static_cast<int>(start);
        s.StopSpeed = b.RlfOn;
    } else if (!gsf && rbd && b.RlfOn == RbdRlfSpeed(b.RbdBegin, b.RbdEnd) &&
               RbdSpeedInRange(b.RbdBegin) && RbdSpeedInRange(b.RbdEnd) && b.RbdBegin <= b.RbdEnd) {
        // RlfOn must equal RbdRlfSpeed of the range, the value mode 2 writes, so a block written
        // from mode 2 reads back as mode 2.
        s.FlashLampModeIndex = 2;
        s.StartSpeed = b.RbdBegin;
        s.StopSpeed = b.RbdEnd;
    } else {
        // No mode fits, so each valid function's speeds go to the expert lines, GsfOn as the start
        // value.
        s.FlashLampModeIndex = -1;
        s.StartSpeed = 0;
        s.StopSpeed = 0;
        if (rbd) {
            lines += Line("RbdBegin", b.RbdBegin);
            lines += Line("RbdEnd", b.RbdEnd);
        }
        if (gsf)
            lines += Line("GsfOn", start);
        if (rlf)
            lines += Line("RlfOn", b.RlfOn);
    }

    s.RestartModeIndex = -1;
    // A RestartMode above 4, or cylinders that match no list item, keeps index -1 and a raw line.
    if (s.CylinderCountIndex >= 0 && b.RestartMode <= 4)
        s.RestartModeIndex = RestartItem(b.RestartMode, b.IgnitionCount <= 2);
    if (s.RestartModeIndex < 0)
        lines += Line("RestartMode", b.RestartMode);

    if (b.IgnitionCycleSize != 0) {
        s.CycleSize = b.IgnitionCycleSize;
    } else {
        s.CycleSize = -1;
        lines += Line("IgnitionCycleSize", b.IgnitionCycleSize);
    }

    if (b.MinEngineSpeed == 0 || (b.MinEngineSpeed >= 500 && b.MinEngineSpeed <= 20000)) {
        s.MinSpeed = b.MinEngineSpeed;
    } else {
        s.MinSpeed = -1;
        lines += Line("MinEngineSpeed", b.MinEngineSpeed);
    }

    if (b.HardwareConfiguration != kStandardHardwareConfiguration)
        lines += Line("HardwareConfiguration", b.HardwareConfiguration);
    if (b.GsfT0 != 0)
        lines += Line("GsfT0", b.GsfT0);

    if (gsf) {
        // Defaults are in tenths of a percent: 950 is 95.0%, and in mode 2 RlfOff defaults to
        // 1000, the 100% that mode 2 writes.
        AddRatioLine(lines, "GsfOff", b.GsfOff, b.GsfOn, 950);
        // T1 to T3 of 100, 250 and 200 equal the standard times AppSettingsToBlock writes and need
        // no line; all unused give GsfMode=0; T1 and T2 of 0 give GsfMode=1 with T3 as GsfT1.
        if (b.GsfT1 == 100 && b.GsfT2 == 250 && b.GsfT3 == 200) {
        } else if (b.GsfT1 == kTimeUnused && b.GsfT2 == kTimeUnused && b.GsfT3 == kTimeUnused) {
            lines += "GsfMode=0\r\n";
        } else if (b.GsfT1 == 0 && b.GsfT2 == 0) {
            lines += "GsfMode=1\r\n" + Line("GsfT1", b.GsfT3);
        } else {
            lines += Line("GsfT1", b.GsfT1) + Line("GsfT2", b.GsfT2) + Line("GsfT3", b.GsfT3);
        }
    }
    if (rlf) {
        AddRatioLine(lines, "RlfOff", b.RlfOff, b.RlfOn, s.FlashLampModeIndex == 2 ? 1000 : 950);
        if (b.RlfT1 == 100 && b.RlfT2 == 100) {
        } else if (b.RlfT1 == kTimeUnused && b.RlfT2 == kTimeUnused) {
            lines += "RlfMode=0\r\n";
        } else {
            lines += Line("RlfT1", b.RlfT1) + Line("RlfT2", b.RlfT2);
        }
    }

    // The pop and traction-control lines come only with a nonzero cycle size, each one when it
    // differs from 0 or from its default (TcCount 3, TcFlash 80, TcCycle 2).
    if (b.IgnitionCycleSize != 0) {
        // The four pop values go out together when any of them is nonzero.
        if (b.PopRpm0 != 0 || b.PopSet0 != 0 || b.PopRpm1 != 0 || b.PopSet1 != 0) {
            lines += Line("PopRpm0", b.PopRpm0);
            lines += "PopSet0=" + PopSettingText(b.PopSet0) + kCrLf;
            lines += Line("PopRpm1", b.PopRpm1);
            lines += "PopSet1=" + PopSettingText(b.PopSet1) + kCrLf;
        }
        if (b.TcRpmMin != 0)
            lines += Line("TcRpmMin", b.TcRpmMin);
        if (b.TcRpmOn != 0)
            lines += Line("TcRpmOn", b.TcRpmOn);
        if (b.TcRpmOff != 0)
            lines += Line("TcRpmOff", b.TcRpmOff);
        if (b.TcCount != 3)
            lines += Line("TcCount", b.TcCount);
        if (b.TcFlash() != 80)
            lines += Line("TcFlash", b.TcFlash());
        if (b.TcCycle() != 2)
            lines += Line("TcCycle", b.TcCycle());
    }
    return true;
}

} // namespace paramset
