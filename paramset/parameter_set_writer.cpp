/*
 * Writes a ParameterBlock as section Settings of an INI object and, through WriteParameterFile, as
 * a whole file. WriteParameterSet writes the identity and the comment first, then the numbers in a
 * fixed order. It leaves out the RBD, GSF and RLF keys when RbdValid, GsfValid and RlfValid reject
 * the block, and any key whose value equals the default handed to WriteSettingsFloat or
 * WriteSettingsString. WriteParameterFile turns auto update off, clears the INI, then appends the
 * kept leading lines, the record's keys and the kept rest, and calls UpdateFile only when every
 * earlier step succeeded. Each function returns false at the first write the INI refuses.
 */
#include "paramset/parameter_set_writer.h"

#include "paramset/parameter_set_reader.h"
#include "paramset/settings_keys.h"
#include "paramset/value_text.h"
#include "platform/text.h"

namespace paramset {

namespace {

// A line break would end the value early and start a line of its own.
std::string SingleLine(std::string text) {
    // Each CR and each LF becomes one space, so the length stays the same: "a\r\nb" turns into "a
    // b" with two spaces.
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

// Skips the default comparison, so the identity and the comment are written even when their text
// is empty.
bool WriteAlways(platform::TIniFile& ini, std::string_view key, std::string_view value) {
    return ini.WriteString(kSettingsSection, key, value);
}

// An off-speed as a percentage of its on-speed, left out at 95.0 percent.
bool WriteSpeedRatio(platform::TIniFile& ini, std::string_view key, std::uint16_t off,
                     std::uint16_t on) {
    // With off 1900 and on 2000, pct is 95.0, which scales to 950 and the key is left out. With
    // off 2000 and on 2100, pct is 95.238..., which truncates to 952, so "95.238%" is written.
    // When on is 0, pct is 0 and "0%" is written.
    const double pct = SpeedRatioPercent(off, on);
    if (PercentIsTenths(pct, 950))
        return true;
    return WriteSettingsString(ini, key, PercentText(pct), "");
}

} // namespace

bool WriteSettingsString(platform::TIniFile& ini, std::string_view key, std::string_view value,
                         std::string_view def) {
    // The comparison is exact text equality, so callers passing "" as def leave out only empty
    // values.
    if (value == def)
        return true;
    return ini.WriteString(kSettingsSection, key, value);
}

bool WriteSettingsFloat(platform::TIniFile& ini, std::string_view key, double value, double def) {
    // Exact double equality. With kAlwaysWrite (-1e99) as def, every value other than exactly
    // -1e99 is written.
    if (value == def)
        return true;
    // def "" here only drops an empty formatting result. The number itself was already compared
    // with def above.
    return WriteSettingsString(ini, key, platform::FormatGeneral(value, 8), "");
}

bool WriteParameterSet(const ParameterBlock& b, platform::TIniFile& ini) {
    // Computed once from the block. They decide whether the RBD, GSF and RLF keys appear at all,
    // both here and in the later GSF and RLF groups.
    const bool gsf = GsfValid(b);
    const bool rlf = RlfValid(b);
    const bool rbd = RbdValid(b);
    auto always = [&](std::string_view key, double value) {
        return WriteSettingsFloat(ini, key, value, kAlwaysWrite);
    };

    // The comment goes through SingleLine, so a multi-line comment is stored as one INI value.
    if (!WriteAlways(ini, kIdKey, kParameterSetId) ||
        !WriteAlways(ini, keys::Comment, SingleLine(CommentText(b))) ||
        !always(keys::MaxBreakDuration, b.MaxBreakDuration) ||
        !always(keys::IgnitionCount, b.IgnitionCount) ||
        !always(keys::CylinderCount, b.CylinderCount))
        return false;
    if (rbd && (!always(keys::RbdBegin, b.RbdBegin) || !always(keys::RbdEnd, b.RbdEnd)))
        return false;
    if (gsf && !always(keys::GsfOn, b.GsfOn))
        return false;
    if (rlf && !always(keys::RlfOn, b.RlfOn))
        return false;
    // HardwareConfiguration is left out when it equals kStandardHardwareConfiguration, and GsfT0
    // when it is 0.
    if (!always(keys::RestartMode, b.RestartMode) ||
        !always(keys::IgnitionCycleSize, b.IgnitionCycleSize) ||
        !always(keys::MinEngineSpeed, b.MinEngineSpeed) ||
        !WriteSettingsFloat(ini, keys::HardwareConfiguration, b.HardwareConfiguration,
                            kStandardHardwareConfiguration) ||
        !WriteSettingsFloat(ini, keys::GsfT0, b.GsfT0, 0))
        return false;

    if (gsf) {
        if (!WriteSpeedRatio(ini, keys::GsfOff, b.GsfOff, b.GsfOn))
            return false;
        // When all three times are kTimeUnused, no GSF time key is written at all.
        const bool noTimes =
            b.GsfT1 == kTimeUnused && b.GsfT2 == kTimeUnused && b.GsfT3 == kTimeUnused;
        if (!noTimes) {
            // When T1 and T2 are both 0, only T3 is written, and it goes under the key GsfT1. For
            // example, T1=0, T2=0, T3=40 gives the single line "GsfT1=40".
            if (b.GsfT1 != 0 || b.GsfT2 != 0) {
                if (!always(keys::GsfT1, b.GsfT1) || !always(keys::GsfT2, b.GsfT2) ||
                    !always(keys::GsfT3, b.GsfT3))
                    return false;
            } else if (!always(keys::GsfT1, b.GsfT3)) {
                return false; // single-time form
            }
        }
    }
    if (rlf) {
        if (!WriteSpeedRatio(ini, keys::RlfOff, b.RlfOff, b.RlfOn))
            return false;
        // The two RLF times are written as a pair unless both are kTimeUnused.
        if (!(b.RlfT1 == kTimeUnused && b.RlfT2 == kTimeUnused) &&
            (!always(keys::RlfT1, b.RlfT1) || !always(keys::RlfT2, b.RlfT2)))
            return false;
    }

    // A cycle size of 0 ends the record here, so the Pop and Tc keys are never written for such a
    // block.
    if (b.IgnitionCycleSize == 0)
        return true;

    // The Pop group appears only when one of its four fields is nonzero. PopRpm1 is then left out
    // at 0. The PopSet texts always end in "%", so they never equal "" and are always written.
    if (b.PopRpm0 != 0 || b.PopSet0 != 0 || b.PopRpm1 != 0 || b.PopSet1 != 0) {
        if (!always(keys::PopRpm0, b.PopRpm0) ||
            !WriteSettingsString(ini, keys::PopSet0, PopSettingText(b.PopSet0), "") ||
            !WriteSettingsFloat(ini, keys::PopRpm1, b.PopRpm1, 0) ||
            !WriteSettingsString(ini, keys::PopSet1, PopSettingText(b.PopSet1), ""))
            return false;
    }
    // The Tc keys are left out at their defaults of 0, 0, 0, 3, 80 and 2. TcFlash and TcCycle are
    // values the block computes rather than stored fields.
    return WriteSettingsFloat(ini, keys::TcRpmMin, b.TcRpmMin, 0) &&
           WriteSettingsFloat(ini, keys::TcRpmOn, b.TcRpmOn, 0) &&
           WriteSettingsFloat(ini, keys::TcRpmOff, b.TcRpmOff, 0) &&
           WriteSettingsFloat(ini, keys::TcCount, b.TcCount, 3) &&
           WriteSettingsFloat(ini, keys::TcFlash, b.TcFlash(), 80) &&
           WriteSettingsFloat(ini, keys::TcCycle, b.TcCycle(), 2);
}

// Empty kept content: the new file holds only the record's keys.
bool WriteParameterFile(const ParameterBlock& block, const std::string& path) {
    return WriteParameterFile(block, path, KeptContent{});
}

bool WriteParameterFile(const ParameterBlock& block, const std::string& path,
                        const KeptContent& kept) {
    // The new file holds only what is written now; it replaces the old one
    // in a single step when everything was written.
    platform::TIniFile ini(path);
    // Auto update is turned off before Clear, so the cleared state and every write stay in the
    // object until UpdateFile at the end.
    ini.SetAutoUpdate(false);
    ini.Clear();
    // The record's keys open section Settings, whose kept lines follow them
    // while it is still the last section.
    std::vector<std::string> after = kept.settingsLines;
    // One empty line goes before each kept section. For example, settingsLines {a} and one section
    // {[X], x=1} give a, "", [X], x=1.
    for (const std::vector<std::string>& section : kept.sections) {
        after.emplace_back();
        after.insert(after.end(), section.begin(), section.end());
    }
    // The && chain keeps this order (leading lines, record keys, then the rest) and stops at the
    // first failure, so UpdateFile runs only after everything else succeeded.
    return ini.AppendLines(kept.leadingLines) && WriteParameterSet(block, ini) &&
           ini.AppendLines(after) && ini.UpdateFile();
}

} // namespace paramset
