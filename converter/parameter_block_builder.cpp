/*
 * Turns a loaded parameter-set file into the box's parameter block. Every number goes through
 * ReadFloat, then IntegerValue (round half away, low 32 bits), then Low8 or Low16, so out-of-range
 * values wrap rather than clamp. BuildParameterBlock reads fields in a fixed order because several
 * depend on earlier ones, such as GsfOff on GsfOn and the Pop settings on their engine speeds. It
 * returns at the first broken rule. DataFileTitle and BlockErrorMessage serve the code around it.
 */
#include "converter/parameter_block_builder.h"

#include "paramset/parameter_set_identity.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace converter {

namespace {

using paramset::kSettingsSection;

// The default is a double so that a value computed from an older key can pass through ReadFloat
// unchanged before rounding.
std::int32_t ReadInteger(IniFile& ini, const char* section, const char* key, double def) {
    return IntegerValue(ini.ReadFloat(section, key, def));
}

std::int32_t ReadInteger(IniFile& ini, const char* key, double def) {
    return ReadInteger(ini, kSettingsSection, key, def);
}

// Example: 300 stores as 44 and -1 as 255; Low16(-1) is 65535.
std::uint8_t Low8(std::int32_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v));
}

std::uint16_t Low16(std::int32_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v));
}

// An engine speed that ends the flash: a percentage of onSpeed when the text
// ends with "%" (only 0 < v <= 100 counts), else a speed of its own.
std::uint16_t OffSpeed(IniFile& ini, const char* key, const char* olderKey, std::uint16_t onSpeed) {
    // The older key's text is copied first: the next look-up reuses the
    // reader's value buffer.
    std::string older = ini.ReadString(kSettingsSection, olderKey, "95%");
    if (older.size() > kMaxPathLength) {
        older.resize(kMaxPathLength);
    }
    // The older key's value, or "95%" without it, is the default, so the new key wins when
    // present.
    const char* text = ini.ReadString(kSettingsSection, key, older.c_str());
    const std::size_t length = std::strlen(text);
    if (length == 0) {
        return 0;
    }
    const double v = ParseLeadingNumber(text);
    // Example: onSpeed 8000 and "95%" give 8000 * 0.01 * 95 = 7600, while "0%" or "120%" give 0.
    // Without "%", the number is the speed itself.
    if (text[length - 1] == '%') {
        if (v > 0 && v <= 100) {
            return Low16(IntegerValue(RoundHalfAway(onSpeed * 0.01 * v)));
        }
        return 0;
    }
    return Low16(IntegerValue(v));
}

// A Pop setting in steps of 0.2 percent: a percentage, or an engine speed
// from which the percentage to popRpm is taken.
std::int8_t PopSetting(IniFile& ini, const char* key, std::uint16_t popRpm) {
    const char* text = ini.ReadString(kSettingsSection, key, nullptr);
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    const double v = ParseLeadingNumber(text);
    double p = 0;
    // Example: popRpm 7000 and "7500" give p = (7000 - 7500) * 100 / 7500 = -6.67, stored as
    // round(-33.3) = -33 steps; "2%" gives 10. A plain speed below 1 gives 0.
    if (text[std::strlen(text) - 1] == '%') {
        p = v;
    } else if (v >= 1) {
        p = (popRpm - v) * 100 / v;
    }
    // Results beyond ±127 steps (±25.4 percent) store 0 rather than wrapping.
    if (std::fabs(p * 5) <= 127) {
        return static_cast<std::int8_t>(Low8(IntegerValue(RoundHalfAway(p * 5))));
    }
    return 0;
}

bool GearLeverValid(const GearLever& g) {
    // Without a gear lever the positions are not checked. With one, Min must be 0 and Max 255, and
    // each position must lie strictly between them.
    if (!g.Present()) {
        return true;
    }
    if (g.Min != 0 || g.Max != 255) {
        return false;
    }
    const std::int32_t positions[] = {g.Idle,
                                      g.UpshiftRollMovement,
                                      g.UpshiftClawMeetsClaw,
                                      g.UpshiftEndStop,
                                      g.DownshiftRollMovement,
                                      g.DownshiftClawMeetsClaw,
                                      g.DownshiftEndStop};
    for (std::int32_t p : positions) {
        // Positions are compared unsigned, so a negative one such as -1 becomes 4294967295 and
        // fails like one above Max.
        const auto u = static_cast<std::uint32_t>(p);
        if (u <= static_cast<std::uint32_t>(g.Min) || u >= static_cast<std::uint32_t>(g.Max)) {
            return false;
        }
    }
    return true;
}

} // namespace

const char* BlockErrorMessage(BlockError error) {
    switch (error) {
    case BlockError::InvalidInputFile:
        return "Invalid input file!";
    case BlockError::InvalidGearLever:
        return "Invalid gear lever positions!";
    case BlockError::InvalidRestartMode:
        return "Invalid restart mode!";
    case BlockError::InvalidMaxBreakDuration:
        return "Invalid max break duration!";
    case BlockError::InvalidCylinderCount:
        return "Invalid cylinder count!";
    case BlockError::None:
    case BlockError::FirmwareNameTooLong:
        break;
    }
    return "";
}

std::int32_t IntegerValue(double x) {
    // Examples: 2.5 gives 3, -2.5 gives -3, 2147483648 wraps to -2147483648, and 4294967296 keeps
    // low bits 0.
    const double r = RoundHalfAway(x);
    // 2^63 is exactly representable; anything at or beyond it (and NaN) is out.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
        return 0;
    }
    const auto v = static_cast<std::int64_t>(r);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

ParameterBlock PreparedBlock() {
    ParameterBlock block;
    // Zeroing the whole record first means fields that no later step writes stay 0.
    std::memset(&block, 0, sizeof block);
    block.Signature = paramset::kParameterSignature;
    block.FormatVersion = paramset::kParameterFormatVersion;
    block.FixedWord = paramset::kParameterFixedWord;
    return block;
}

BlockError BuildParameterBlock(IniFile& ini, ParameterBlock& b, ParameterSetExtras& extras) {
    // Identity: the old form exactly as written, the new one in any case.
    if (std::strcmp(ini.ReadString(paramset::kOldIdSection, paramset::kIdKey, ""),
                    paramset::kOldParameterSetId) != 0 &&
        !platform::EqualsNoCase(ini.ReadString(kSettingsSection, paramset::kIdKey, ""),
                                paramset::kParameterSetId)) {
        return BlockError::InvalidInputFile;
    }

    // Stored as written and unresolved; only its length is checked here.
    extras.firmware = ini.ReadString(kSettingsSection, "Firmware", "");
    if (extras.firmware.size() > kMaxPathLength) {
        return BlockError::FirmwareNameTooLong;
    }

    GearLever& g = extras.gearLever;
    g.Min = ReadInteger(ini, "GearLever", "Min", 0);
    g.Max = ReadInteger(ini, "GearLever", "Max", 0);
    g.Idle = ReadInteger(ini, "GearLever", "Idle", 0);
    g.UpshiftRollMovement = ReadInteger(ini, "GearLever", "UpshiftRollMovement", 0);
    g.UpshiftClawMeetsClaw = ReadInteger(ini, "GearLever", "UpshiftClawMeetsClaw", 0);
    g.UpshiftEndStop = ReadInteger(ini, "GearLever", "UpshiftEndStop", 0);
    g.DownshiftRollMovement = ReadInteger(ini, "GearLever", "DownshiftRollMovement", 0);
    g.DownshiftClawMeetsClaw = ReadInteger(ini, "GearLever", "DownshiftClawMeetsClaw", 0);
    g.DownshiftEndStop = ReadInteger(ini, "GearLever", "DownshiftEndStop", 0);
    if (!GearLeverValid(g)) {
        return BlockError::InvalidGearLever;
    }

    // The Disable keys only shape the default, because a HardwareConfiguration key, when present,
    // replaces the whole byte. DisableGsfOnSensors sets both GSF sensor bits at once.
    std::uint8_t hardware = paramset::kStandardHardwareConfiguration;
    if (ReadInteger(ini, "DisablePositionSensor", 0) != 0) {
        hardware &= static_cast<std::uint8_t>(~paramset::kPositionSensorEnabled);
    }
    if (ReadInteger(ini, "DisableForceSensor", 0) != 0) {
        hardware &= static_cast<std::uint8_t>(~paramset::kForceSensorEnabled);
    }
    if (ReadInteger(ini, "DisableDeactivation", 0) != 0) {
        hardware &= static_cast<std::uint8_t>(~paramset::kDeactivationEnabled);
    }
    if (ReadInteger(ini, "DisableGsfOnForceSensor", 0) != 0) {
        hardware |= paramset::kGsfDisabledOnForceSensor;
    }
    if (ReadInteger(ini, "DisableGsfOnPositionSensor", 0) != 0) {
        hardware |= paramset::kGsfDisabledOnPositionSensor;
    }
    if (ReadInteger(ini, "DisableGsfOnSensors", 0) != 0) {
        hardware |= paramset::kGsfDisabledOnForceSensor | paramset::kGsfDisabledOnPositionSensor;
    }
    if (ReadInteger(ini, "DisableGsfPort", 0) != 0) {
        hardware |= paramset::kGsfPortDisabled;
    }
    b.HardwareConfiguration = Low8(ReadInteger(ini, "HardwareConfiguration", hardware));

    // The rules test the byte as stored: 260 passes as 4, -1 fails as 255.
    b.RestartMode = Low8(ReadInteger(ini, "RestartMode", 3));
    if (b.RestartMode > 4) {
        return BlockError::InvalidRestartMode;
    }
    b.MaxBreakDuration = Low8(ReadInteger(ini, "MaxBreakDuration", 0));
    if (b.MaxBreakDuration > 5) {
        return BlockError::InvalidMaxBreakDuration;
    }
    b.CylinderCount = Low8(ReadInteger(ini, "CylinderCount", 1));
    // Cylinder counts 1 to 4 are accepted; 0, and 256 which stores as 0, are refused.
    if (b.CylinderCount == 0 || b.CylinderCount > 4) {
        return BlockError::InvalidCylinderCount;
    }

    b.IgnitionCount = Low8(ReadInteger(ini, "IgnitionCount", 1));
    b.IgnitionCycleSize = Low16(ReadInteger(ini, "IgnitionCycleSize", 0));
    b.RbdBegin = Low16(ReadInteger(ini, "RbdBegin", 0));
    b.RbdEnd = Low16(ReadInteger(ini, "RbdEnd", 0));
    // An end below the begin is raised to it, making the range empty rather than inverted.
    if (b.RbdEnd < b.RbdBegin) {
        b.RbdEnd = b.RbdBegin;
    }

    // RpmFlashOn is only the fallback for GsfOn, and GsfOn must be set before OffSpeed reads it
    // for a percentage.
    b.GsfOn = Low16(ReadInteger(ini, "GsfOn", ini.ReadFloat(kSettingsSection, "RpmFlashOn", 0)));
    b.GsfOff = OffSpeed(ini, "GsfOff", "RpmFlashOff", b.GsfOn);
    b.RlfOn = Low16(ReadInteger(ini, "RlfOn", ini.ReadFloat(kSettingsSection, "RlRpmFlashOn", 0)));
    b.RlfOff = OffSpeed(ini, "RlfOff", "RlRpmFlashOff", b.RlfOn);
    // With only the Rlf speeds given, both Gsf speeds are copied from them.
    if (b.RlfOn != 0 && b.GsfOn == 0) {
        b.GsfOn = b.RlfOn;
        b.GsfOff = b.RlfOff;
    }

    b.GsfT0 =
        Low16(ReadInteger(ini, "GsfT0", RoundHalfAway(ini.ReadFloat(kSettingsSection, "T0", 0))));
    // An older key's default of -1 survives rounding, so -1 marks a time given by neither key.
    auto time = [&](const char* key, const char* olderKey) {
        return ReadInteger(ini, key, RoundHalfAway(ini.ReadFloat(kSettingsSection, olderKey, -1)));
    };
    std::int32_t t1 = time("GsfT1", "T1");
    std::int32_t t2 = time("GsfT2", "T2");
    const std::int32_t t3 = time("GsfT3", "T3");
    std::int32_t r1 = time("RlfT1", "T4");
    const std::int32_t r2 = time("RlfT2", "T5");

    const std::int32_t gsfMode = ReadInteger(ini, "GsfMode", -1);
    // GsfMode 0 disables all three Gsf times. GsfMode 1 keeps only the first, which then lands in
    // GsfT3 with GsfT1 and GsfT2 at 0. Example: T1=40 with GsfMode 1 gives 0, 0, 40.
    if (gsfMode == 0) {
        t1 = -1;
    } else if (gsfMode == 1) {
        t2 = -1;
    }
    if (t1 == -1) {
        b.GsfT1 = b.GsfT2 = b.GsfT3 = paramset::kTimeUnused;
    } else if (t2 == -1) {
        b.GsfT1 = 0;
        b.GsfT2 = 0;
        b.GsfT3 = Low16(t1);
    } else {
        b.GsfT1 = Low16(t1);
        b.GsfT2 = Low16(t2);
        b.GsfT3 = Low16(t3);
    }
    // RlfMode 0 marks both Rlf times unused, like a missing first time.
    if (ReadInteger(ini, "RlfMode", -1) == 0) {
        r1 = -1;
    }
    if (r1 == -1) {
        b.RlfT1 = b.RlfT2 = paramset::kTimeUnused;
    } else {
        b.RlfT1 = Low16(r1);
        b.RlfT2 = Low16(r2);
    }

    b.MinEngineSpeed = Low16(ReadInteger(ini, "MinEngineSpeed", 0));

    // The TC and Pop fields are only read when IgnitionCycleSize is nonzero; otherwise they keep
    // what the block held.
    if (b.IgnitionCycleSize != 0) {
        b.TcRpmMin = Low16(ReadInteger(ini, "TcRpmMin", 0));
        b.TcRpmOn = Low16(ReadInteger(ini, "TcRpmOn", 0));
        b.TcRpmOff = Low16(ReadInteger(ini, "TcRpmOff", 0));
        b.TcCount = Low8(ReadInteger(ini, "TcCount", 3));
        const std::int32_t flash = ReadInteger(ini, "TcFlash", 80);
        std::uint16_t cycle = Low16(ReadInteger(ini, "TcCycle", 2));
        // TcCycle is capped at 7; TcFlash is passed on unchanged as an unsigned value.
        if (cycle > 7) {
            cycle = 7;
        }
        b.SetTcFlashCycle(cycle, static_cast<std::uint32_t>(flash));

        b.PopRpm0 = Low16(ReadInteger(ini, "PopRpm0", 0));
        b.PopSet0 = PopSetting(ini, "PopSet0", b.PopRpm0);
        b.PopRpm1 = Low16(ReadInteger(ini, "PopRpm1", 0));
        b.PopSet1 = PopSetting(ini, "PopSet1", b.PopRpm1);
        // The pairs are swapped together, so PopRpm0 is never above PopRpm1 and each setting stays
        // with its speed.
        if (b.PopRpm1 < b.PopRpm0) {
            std::swap(b.PopRpm0, b.PopRpm1);
            std::swap(b.PopSet0, b.PopSet1);
        }
    }
    return BlockError::None;
}

std::string DataFileTitle(IniFile& ini, const std::string& baseName) {
    // Example: a 90-character Title falls back to the base name, and an empty base name with no
    // Title gives an empty title.
    std::string title = ini.ReadString(kSettingsSection, "Title", "");
    if (title.empty()) {
        title = baseName;
    }
    if (!title.empty() && title.size() <= 78) {
        return title;
    }
    return baseName.size() > 79 ? baseName.substr(0, 79) : baseName;
}

} // namespace converter
