/*
 * Builds the wizard's texts from flags, the box's answers, the selected file and configured
 * formats; each function only returns a value and keeps no state.
 */
#include "loader/wizard_texts.h"

#include "forms/torvik_strings.h"
#include "library/system_time.h"
#include "platform/paths.h"
#include "platform/string_table.h"

#include <cstring>

// One of four triples, chosen by which of port and file the user may change.
std::array<int, 3> InstructionLineIds(bool portSelectable, bool fileSelectable) {
    if (portSelectable) {
        return fileSelectable
                   ? std::array<int, 3>{forms::tsPortAndFileLine1, forms::tsPortAndFileLine2,
                                        forms::tsPortAndFileLine3}
                   : std::array<int, 3>{forms::tsPortLine1, forms::tsPortLine2, forms::tsPortLine3};
    }
    return fileSelectable
               ? std::array<int, 3>{forms::tsFileLine1, forms::tsFileLine2, forms::tsFileLine3}
               : std::array<int, 3>{forms::tsFixedLine1, forms::tsFixedLine2, forms::tsFixedLine3};
}

std::string ParameterSetCaption(const std::string& captionCfg, const std::string& cfgFile) {
    std::string caption = captionCfg;
    // Only the first "*" is replaced; a caption without one comes back unchanged.
    const std::size_t star = caption.find('*');
    if (star != std::string::npos) {
        caption.replace(star, 1, platform::FileNamePart(cfgFile));
    }
    return caption;
}

std::string SerialNumberText(std::uint32_t serialNumber) {
    // The cast prints a value with the top bit set as negative, so 0xFFFFFFFF gives "-1".
    return std::to_string(static_cast<std::int32_t>(serialNumber));
}

std::string FirmwareText(const TFirmwareInfo& firmware) {
    // strnlen stops at the field's end, so a name that fills the field without a NUL still ends
    // there.
    std::string name(firmware.name, strnlen(firmware.name, sizeof firmware.name));
    return name + " V" + std::to_string(static_cast<std::int32_t>(firmware.V1)) + "." +
           std::to_string(static_cast<std::int32_t>(firmware.V2)) + "." +
           std::to_string(static_cast<std::int32_t>(firmware.V3)) + "." +
           std::to_string(static_cast<std::int32_t>(firmware.B));
}

std::string DeviceFirmwareText(const TFirmwareInfo& firmware) {
    return firmware.D != 0 ? FirmwareText(firmware) : std::string();
}

std::string DataSetText(const TBootloaderFile& file) {
    if (!file.HasData()) {
        return {};
    }
    std::string text = file.DataTitle();
    const std::uint32_t stamp = file.DataHeader.U32(hdr::kDataTimeStamp);
    // A stamp of 0 means no time, and the parentheses are left out.
    if (stamp != 0) {
        SystemTime time;
        SecondsToSystemTime(stamp, time);
        text += " (" + FormatSystemTime(time) + ")";
    }
    return text;
}

std::string DeviceErrorStatus(const std::string& format, const std::string& deviceText) {
    const std::size_t placeholder = format.find("%s");
    if (placeholder == std::string::npos) {
        return format;
    }
    // rest is the format without its "%s": a 50-character format gives 48, so a 200-character box
    // text is cut to 151 and the whole is 199. A format of 201 characters or more leaves no room
    // and the box text is dropped.
    const std::size_t rest = format.size() - 2;
    std::string text = deviceText;
    if (rest + text.size() > kMaxStatusLength) {
        text.resize(rest >= kMaxStatusLength ? 0 : kMaxStatusLength - rest);
    }
    return platform::ReplaceFirstPercentS(format, text);
}
