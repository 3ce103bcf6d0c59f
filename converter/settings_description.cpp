/*
 * Writes a readable summary of a built parameter block into its SettingsDescription field. Without
 * a gear lever, the summary is a hexadecimal list of the settings fields; with one, it is a
 * shorter list of the gear-lever positions. Only the first form also fills the Comment field, from
 * the Comment key or else the base name.
 */
#include "converter/settings_description.h"

#include "converter/fixed_field.h"
#include "paramset/parameter_set_identity.h"

#include <cstdio>
#include <cstring>

namespace converter {

namespace {

// Only the low 8 bits of a position are printed, matching the two-digit fields.
unsigned Byte(std::int32_t v) {
    return static_cast<std::uint32_t>(v) & 0xFF;
}

} // namespace

void FormatSettingsDescription(ParameterBlock& b, const GearLever& g, IniFile& ini,
                               const std::string& baseName) {
    // The buffer is one byte longer than the field, so snprintf's terminator never takes a field
    // byte and longer output is cut at the field width.
    char text[sizeof b.SettingsDescription + 1] = {};
    if (!g.Present()) {
        std::snprintf(text, sizeof text,
                      "S%04x-%04x C%02x D%02x R%02x N%02x I%02x-%04x "
                      "F%04x-%04x-%04x-%04x-%04x-%04x-%04x-%04x L%04x-%04x-%04x-%04x M%04x "
                      "T%04x-%04x-%04x-%04x-%02x",
                      unsigned{b.Signature}, unsigned{b.FormatVersion},
                      unsigned{b.HardwareConfiguration}, unsigned{b.MaxBreakDuration},
                      unsigned{b.RestartMode}, unsigned{b.CylinderCount}, unsigned{b.IgnitionCount},
                      unsigned{b.IgnitionCycleSize}, unsigned{b.GsfOn}, unsigned{b.GsfOff},
                      unsigned{b.GsfT0}, unsigned{b.GsfT1}, unsigned{b.GsfT2}, unsigned{b.GsfT3},
                      unsigned{b.RbdBegin}, unsigned{b.RbdEnd}, unsigned{b.RlfOn},
                      unsigned{b.RlfOff}, unsigned{b.RlfT1}, unsigned{b.RlfT2},
                      unsigned{b.MinEngineSpeed}, unsigned{b.TcRpmMin}, unsigned{b.TcRpmOn},
                      unsigned{b.TcRpmOff}, unsigned{b.TcFlashCycle}, unsigned{b.TcCount});
        // The whole field is copied, and the zeroed buffer pads any shorter text with 0 bytes.
        std::memcpy(b.SettingsDescription, text, sizeof b.SettingsDescription);
        CopyFixedField(b.Comment,
                       ini.ReadString(paramset::kSettingsSection, "Comment", baseName.c_str()),
                       sizeof b.Comment, '\0');
        return;
    }
    // The gear-lever form: the positions after Min (which is always 0), in
    // the order of the GearLever section.
    std::snprintf(
        text, sizeof text,
        "S%04x-%04x C%02x R%02x N%02x G1-%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x",
        unsigned{b.Signature}, unsigned{b.FormatVersion}, unsigned{b.HardwareConfiguration},
        unsigned{b.RestartMode}, unsigned{b.CylinderCount}, Byte(g.Max), Byte(g.Idle),
        Byte(g.UpshiftRollMovement), Byte(g.UpshiftClawMeetsClaw), Byte(g.UpshiftEndStop),
        Byte(g.DownshiftRollMovement), Byte(g.DownshiftClawMeetsClaw), Byte(g.DownshiftEndStop));
    // Zeroing first pads the field, since only the text's own characters are copied.
    std::memset(b.SettingsDescription, 0, sizeof b.SettingsDescription);
    std::memcpy(b.SettingsDescription, text, std::strlen(text));
}

} // namespace converter
