/*
 * Builds the report text a simulated box sends. Each line is "?", a tagged text, a checksum mark
 * and a line end. ReportTexts derives each tag's text from the box identity, the cycle counter and
 * the parameter page. ReportCycle emits one cycle in the order of config.kinds, with optional
 * overlong, unknown-tag and bad-checksum lines and fixed or rotating line ends. ParameterPage
 * builds the page bytes the comment and settings texts are read from.
 */
#include "tests/sim/report_lines.h"

#include "library/bootloader_replies.h"
#include "paramset/parameter_block.h"
#include "paramset/settings_message.h"
#include "tests/sim/box_protocol.h"

#include <cstdio>
#include <cstring>

namespace sim {
namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    // Lower-case hex with no leading zeros or prefix.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// A text field of the page up to its first NUL, never past the field.
std::string Field(const std::vector<std::uint8_t>& page, std::size_t offset, std::size_t size) {
    const auto* start = reinterpret_cast<const char*>(page.data() + offset);
    // strnlen stops at size, so a field without a NUL still ends at the field's edge.
    return std::string(start, ::strnlen(start, size));
}

} // namespace

std::string ReportLine(const std::string& text, const std::string& lineEnd, bool badChecksum) {
    const std::string line = "?" + text;
    // The checksum is the line length plus the sum of its bytes, shown as two upper-case hex
    // digits. "?T1" is 3 bytes plus 63 + 84 + 49 = 199, so the line becomes "?T1*C7".
    unsigned sum = static_cast<unsigned>(line.size());
    for (const unsigned char c : line) {
        sum += c;
    }
    if (badChecksum) {
        // Adding one makes the mark wrong by exactly one.
        ++sum;
    }
    char mark[8];
    std::snprintf(mark, sizeof mark, "*%02X", sum & 0xFFu);
    return line + mark + lineEnd;
}

std::map<char, std::string> ReportTexts(const BoxIdentity& identity,
                                        const std::vector<std::uint8_t>& page,
                                        std::uint64_t cycle) {
    TDeviceInfo device;
    ParseDeviceInfo(identity.deviceInfo.c_str(), &device);
    TFirmwareInfo firmware;
    ParseFirmwareValues(identity.firmwareInfo.c_str(), &firmware);
    std::map<char, std::string> texts;
    // Only the low 32 bits of the cycle counter are shown.
    texts['T'] = "T" + Hex(static_cast<std::uint32_t>(cycle));
    texts['M'] = "M" + Hex(device.M) + " H" + Hex(device.H) + " F" + Hex(device.F) + " V" +
                 Hex(device.V) + " D" + Hex(device.D) + " I" + Hex(device.I) + " N" +
                 Hex(device.N) + " C" + Hex(device.C) + " T" + Hex(device.T);
    texts['A'] = "A" + Hex(firmware.A) + " F" + Hex(firmware.F) + " V" + Hex(firmware.V1) + "." +
                 Hex(firmware.V2) + "." + Hex(firmware.V3) + " B" + Hex(firmware.B) + " D" +
                 Hex(firmware.D);
    const std::string& name = identity.firmwareName;
    // Drops the first character of the firmware name; an empty name stays empty.
    texts['N'] = "N" + (name.empty() ? name : name.substr(1));
    // The comment and settings texts are taken from the page only when it is exactly one parameter
    // block; otherwise C is the bare tag and S is empty.
    if (page.size() == paramset::kParameterBlockSize) {
        texts['C'] =
            "C" + Field(page, offsetof(paramset::ParameterBlock, Comment), paramset::kCommentSize);
        texts['S'] = Field(page, offsetof(paramset::ParameterBlock, SettingsDescription),
                           paramset::kSettingsDescriptionSize);
    } else {
        texts['C'] = "C";
        texts['S'] = "";
    }
    return texts;
}

std::string ReportCycle(const ReportConfig& config, const BoxIdentity& identity,
                        const std::vector<std::uint8_t>& page, std::uint64_t cycle) {
    static const char* const kMixed[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    std::size_t lineNumber = 0;
    // Each call uses the next line number, so in mixed mode the five line ends rotate across all
    // lines of the cycle.
    auto lineEnd = [&] {
        const std::size_t n = lineNumber++;
        return config.mixedLineEnds ? std::string(kMixed[n % std::size(kMixed)]) : config.lineEnd;
    };
    std::string out;
    // overlongLine is the line length before its line end: 10 gives "?T", five x's and the
    // three-character checksum mark.
    if (config.overlongLine > 4) {
        // "?T", the filling, and the three characters of the checksum.
        out += ReportLine("T" + std::string(config.overlongLine - 5, 'x'), lineEnd());
    }
    for (const char tag : config.unknownTags) {
        out += ReportLine(std::string(1, tag) + "unknown", lineEnd());
    }
    const std::map<char, std::string> texts = ReportTexts(identity, page, cycle);
    for (const char kind : config.kinds) {
        const auto own = config.text.find(kind);
        const auto made = texts.find(kind);
        // A text configured for the kind wins over the derived one; a kind with neither is sent as
        // its tag alone.
        const std::string text = own != config.text.end() ? own->second
                                 : made != texts.end()    ? made->second
                                                          : std::string(1, kind);
        out += ReportLine(text, lineEnd(), config.badChecksums.find(kind) != std::string::npos);
    }
    return out;
}

std::vector<std::uint8_t> ParameterPage(const std::string& description,
                                        const std::string& comment) {
    paramset::ParameterBlock block;
    paramset::ParseSettingsMessage(block, comment, description);
    // The parsed block's description is replaced by the raw text, zero-filled and cut short to
    // leave room for a terminating NUL.
    std::memset(block.SettingsDescription, 0, sizeof block.SettingsDescription);
    std::memcpy(block.SettingsDescription, description.data(),
                std::min(description.size(), sizeof block.SettingsDescription - 1));
    std::uint8_t bytes[paramset::kParameterBlockSize];
    paramset::BlockToBytes(block, bytes);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof bytes);
}

const std::vector<std::uint8_t>& DefaultParameterPage() {
    // Built on the first call and kept for the life of the process, so every caller shares the
    // same bytes.
    static const std::vector<std::uint8_t> page = ParameterPage(
        "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
        "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03",
        "Road 4 cyl");
    return page;
}

} // namespace sim
