#include "paramset/parameter_set_reader.h"

#include "paramset/settings_keys.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace paramset {

namespace {

using platform::RoundClamp;
using platform::RoundHalfAway;

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(RoundClamp(v, 0, 255));
}

std::uint16_t ToWord(double v) {
    return static_cast<std::uint16_t>(RoundClamp(v, 0, 65535));
}

// A number key with an older name read in its place when it is missing or empty.
double ReadNumber(const platform::TIniFile& ini, std::string_view key, std::string_view older,
                  double def) {
    return ReadSettingsFloat(ini, key, ReadSettingsFloat(ini, older, def));
}

bool EndsWithPercent(std::string_view text) {
    return !text.empty() && text.back() == '%';
}

// An off-speed: a percentage (0 < v <= 100, text ending with "%") of the
// on-speed, or the number itself. An empty text gives 0.
std::uint16_t ReadSpeedRatio(const platform::TIniFile& ini, std::string_view key,
                             std::string_view older, std::uint16_t onSpeed) {
    const std::string text = ReadSettingsString(ini, key, ReadSettingsString(ini, older, "95%"));
    if (text.empty())
        return 0;
    double v = platform::StrToDouble(text);
    if (EndsWithPercent(text) && v > 0 && v <= 100)
        v = onSpeed * 0.01 * v;
    return ToWord(v);
}

// A Pop setting in steps of 0.2 percent: a percentage, or an engine speed
// against which the Pop speed is measured.
std::int8_t ReadPopSetting(const platform::TIniFile& ini, std::string_view key,
                           std::uint16_t popSpeed) {
    const std::string text = ReadSettingsString(ini, key, "");
    if (text.empty())
        return 0;
    const double v = platform::StrToDouble(text);
    double pct = 0;
    if (EndsWithPercent(text))
        pct = v;
    else if (v >= 1)
        pct = (popSpeed - v) * 100 / v;
    const double steps = pct * 5;
    if (!(std::fabs(steps) <= 127))
        return 0; // also NaN
    return static_cast<std::int8_t>(RoundHalfAway(steps));
}

bool IsNonZero(double v) {
    return RoundHalfAway(v) != 0;
}

} // namespace

std::string ReadSettingsString(const platform::TIniFile& ini, std::string_view key,
                               std::string_view def) {
    return ini.ReadString(kSettingsSection, key, def);
}

double ReadSettingsFloat(const platform::TIniFile& ini, std::string_view key, double def) {
    const std::string text = ReadSettingsString(ini, key, "");
    if (text.empty())
        return def;
    return platform::StrToDouble(text);
}

bool IsParameterSet(const platform::TIniFile& ini) {
    return ini.ReadString(kOldIdSection, kIdKey, "") == kOldParameterSetId ||
           platform::EqualsNoCase(ini.ReadString(kSettingsSection, kIdKey, ""), kParameterSetId);
}

bool ReadParameterSet(ParameterSet& set, const platform::TIniFile& ini) {
    // A file of another kind leaves the record as it was.
    if (!IsParameterSet(ini))
        return false;

    ParameterBlock& b = set.Block;
    InitParameterBlock(b);

    // The sensor and GSF switches build the hardware byte; a
    // HardwareConfiguration key, where present, replaces the byte whole.
    std::uint8_t hw = kStandardHardwareConfiguration;
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisablePositionSensor, 0)))
        hw &= static_cast<std::uint8_t>(~kPositionSensorEnabled);
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableForceSensor, 0)))
        hw &= static_cast<std::uint8_t>(~kForceSensorEnabled);
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableDeactivation, 0)))
        hw &= static_cast<std::uint8_t>(~kDeactivationEnabled);
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableGsfOnForceSensor, 0)))
        hw |= kGsfDisabledOnForceSensor;
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableGsfOnPositionSensor, 0)))
        hw |= kGsfDisabledOnPositionSensor;
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableGsfOnSensors, 0)))
        hw |= kGsfDisabledOnForceSensor | kGsfDisabledOnPositionSensor;
    if (IsNonZero(ReadSettingsFloat(ini, keys::DisableGsfPort, 0)))
        hw |= kGsfPortDisabled;
    b.HardwareConfiguration = ToByte(ReadSettingsFloat(ini, keys::HardwareConfiguration, hw));

    // Restart mode, break duration, counts and the RBD range; an RBD end
    // below its begin is raised to the begin.
    b.RestartMode = ToByte(ReadSettingsFloat(ini, keys::RestartMode, 3));
    b.MaxBreakDuration = ToByte(ReadSettingsFloat(ini, keys::MaxBreakDuration, 0));
    b.CylinderCount = ToByte(ReadSettingsFloat(ini, keys::CylinderCount, 1));
    b.IgnitionCount = ToByte(ReadSettingsFloat(ini, keys::IgnitionCount, 1));
    b.IgnitionCycleSize = ToWord(ReadSettingsFloat(ini, keys::IgnitionCycleSize, 0));
    b.RbdBegin = ToWord(ReadSettingsFloat(ini, keys::RbdBegin, 0));
    b.RbdEnd = ToWord(ReadSettingsFloat(ini, keys::RbdEnd, 0));
    if (b.RbdEnd < b.RbdBegin)
        b.RbdEnd = b.RbdBegin;

    // GSF and RLF speeds, each off-speed a number or a percentage of its
    // on-speed; an RLF alone also stands for the GSF.
    b.GsfOn = ToWord(ReadNumber(ini, keys::GsfOn, keys::RpmFlashOn, 0));
    b.GsfOff = ReadSpeedRatio(ini, keys::GsfOff, keys::RpmFlashOff, b.GsfOn);
    b.RlfOn = ToWord(ReadNumber(ini, keys::RlfOn, keys::RlRpmFlashOn, 0));
    b.RlfOff = ReadSpeedRatio(ini, keys::RlfOff, keys::RlRpmFlashOff, b.RlfOn);
    if (b.RlfOn != 0 && b.GsfOn == 0) {
        b.GsfOn = b.RlfOn;
        b.GsfOff = b.RlfOff;
    }

    // A function the record does not carry gets the standard times below
    // when the set gives none of its times.
    const bool gsfValid = GsfValid(b);
    const bool rlfValid = RlfValid(b);

    // GsfT0 is clamped like a speed; the other times are whole numbers stored
    // by their low 16 bits, not clamped. A mode of 0 switches a function's
    // times off; a GSF mode of 1 keeps only the first time, stored as T3.
    b.GsfT0 = ToWord(ReadNumber(ini, keys::GsfT0, keys::T0, 0));
    double t1 = RoundHalfAway(ReadNumber(ini, keys::GsfT1, keys::T1, -1));
    double t2 = RoundHalfAway(ReadNumber(ini, keys::GsfT2, keys::T2, -1));
    double t3 = RoundHalfAway(ReadNumber(ini, keys::GsfT3, keys::T3, -1));
    double r1 = RoundHalfAway(ReadNumber(ini, keys::RlfT1, keys::T4, -1));
    double r2 = RoundHalfAway(ReadNumber(ini, keys::RlfT2, keys::T5, -1));
    if (!gsfValid && t1 == -1 && t2 == -1 && t3 == -1) {
        t1 = 100;
        t2 = 250;
        t3 = 200;
    }
    if (!rlfValid && r1 == -1 && r2 == -1) {
        r1 = 100;
        r2 = 100;
    }
    const double gsfMode = RoundHalfAway(ReadSettingsFloat(ini, keys::GsfMode, -1));
    if (gsfMode == 0)
        t1 = -1;
    else if (gsfMode == 1)
        t2 = -1;
    if (t1 == -1) {
        b.GsfT1 = b.GsfT2 = b.GsfT3 = kTimeUnused;
    } else if (t2 == -1) {
        b.GsfT1 = 0;
        b.GsfT2 = 0;
        b.GsfT3 = platform::LowWord(t1);
    } else {
        b.GsfT1 = platform::LowWord(t1);
        b.GsfT2 = platform::LowWord(t2);
        b.GsfT3 = platform::LowWord(t3);
    }
    const double rlfMode = RoundHalfAway(ReadSettingsFloat(ini, keys::RlfMode, -1));
    if (rlfMode == 0)
        r1 = -1;
    if (r1 == -1) {
        b.RlfT1 = b.RlfT2 = kTimeUnused;
    } else {
        b.RlfT1 = platform::LowWord(r1);
        b.RlfT2 = platform::LowWord(r2);
    }

    b.MinEngineSpeed = ToWord(ReadSettingsFloat(ini, keys::MinEngineSpeed, 0));

    // The Tc and Pop fields count only with an ignition cycle size; without
    // one they keep their initial values.
    if (b.IgnitionCycleSize != 0) {
        b.TcRpmMin = ToWord(ReadSettingsFloat(ini, keys::TcRpmMin, 0));
        b.TcRpmOn = ToWord(ReadSettingsFloat(ini, keys::TcRpmOn, 0));
        b.TcRpmOff = ToWord(ReadSettingsFloat(ini, keys::TcRpmOff, 0));
        b.TcCount = ToByte(ReadSettingsFloat(ini, keys::TcCount, 3));
        const std::uint16_t flash = ToWord(ReadSettingsFloat(ini, keys::TcFlash, 80));
        std::uint16_t cycle = ToWord(ReadSettingsFloat(ini, keys::TcCycle, 2));
        if (cycle > 7)
            cycle = 7;
        b.SetTcFlashCycle(cycle, flash);
        b.PopRpm0 = ToWord(ReadSettingsFloat(ini, keys::PopRpm0, 0));
        b.PopSet0 = ReadPopSetting(ini, keys::PopSet0, b.PopRpm0);
        b.PopRpm1 = ToWord(ReadSettingsFloat(ini, keys::PopRpm1, 0));
        b.PopSet1 = ReadPopSetting(ini, keys::PopSet1, b.PopRpm1);
        if (b.PopRpm1 < b.PopRpm0) {
            std::swap(b.PopRpm0, b.PopRpm1);
            std::swap(b.PopSet0, b.PopSet1);
        }
    }

    // With more than one cylinder the ignition count follows the cylinder
    // count, and the cycle size is scaled so that the degrees per ignition
    // stay the same.
    if (b.CylinderCount > 1 && b.CylinderCount != b.IgnitionCount) {
        if (b.IgnitionCount != 0)
            b.IgnitionCycleSize = static_cast<std::uint16_t>(
                (unsigned{b.IgnitionCycleSize} * b.CylinderCount / b.IgnitionCount) & 0xFFFFu);
        b.IgnitionCount = b.CylinderCount;
    } else if (b.CylinderCount <= 1 && b.IgnitionCount == 0) {
        b.IgnitionCount = 4;
    }
    if (b.IgnitionCycleSize == 0)
        b.IgnitionCycleSize = 720;

    // A missing Comment key and an empty one differ: only a missing one
    // lets the file reader put the file's name in its place.
    const std::string comment = ReadSettingsString(ini, keys::Comment, "");
    const bool missing =
        comment.empty() && ReadSettingsString(ini, keys::Comment, "\x01") == "\x01";
    SetComment(b, comment);
    set.CommentMissing = missing ? 1 : 0;

    return IsUsable(b);
}

namespace {

bool ReadParameterFile(ParameterSet& set, const std::string& path, KeptContent* kept) {
    const platform::TIniFile ini(path);
    if (!IsParameterSet(ini))
        return false; // the record stays untouched, its comment included
    const bool result = ReadParameterSet(set, ini);
    if (set.CommentMissing)
        SetComment(set.Block, platform::BaseName(path)); // the name, as the converter takes it
    if (kept != nullptr)
        *kept = KeptContentOf(ini.Lines());
    return result;
}

} // namespace

bool ReadParameterFile(ParameterSet& set, const std::string& path) {
    return ReadParameterFile(set, path, nullptr);
}

bool ReadParameterFile(ParameterSet& set, const std::string& path, KeptContent& kept) {
    return ReadParameterFile(set, path, &kept);
}

bool ReadParameterStrings(ParameterSet& set, const std::vector<std::string>& lines) {
    platform::TMemIniFile ini;
    ini.SetStrings(lines);
    return ReadParameterSet(set, ini);
}

bool ReadParameterText(ParameterSet& set, std::string_view text) {
    return ReadParameterStrings(set, platform::SplitLines(text));
}

} // namespace paramset
