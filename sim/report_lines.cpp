/*
 * Produces the firmware's report traffic for the simulated box. ReportLine frames a text with '?',
 * a two-digit hex checksum and a line end. ReportTexts builds one cycle's standard texts from the
 * identity lines and the parameter page. ReportCycle joins them in the configured order, adding
 * the configured test variations. ParameterPage and DefaultParameterPage build the page that feeds
 * the 'C' and 'S' texts.
 */
#include "sim/report_lines.h"

#include "library/bootloader_replies.h"
#include "paramset/parameter_block.h"
#include "paramset/settings_message.h"
#include "sim/box_protocol.h"

#include <cstdio>
#include <cstring>

namespace sim {
namespace {

// A text field of the page up to its first NUL, never past the field.
std::string Field(const std::vector<std::uint8_t>& page, std::size_t offset, std::size_t size) {
    const auto* start = reinterpret_cast<const char*>(page.data() + offset);
    return std::string(start, ::strnlen(start, size));
}

} // namespace

std::string ReportLine(const std::string& text, const std::string& lineEnd, bool badChecksum) {
    const std::string line = std::string("?").append(text);
    // The checksum is the low byte of the line's length plus all its character codes, '?'
    // included. Example: "?T0" gives 3 + 63 + 84 + 48 = 198, marked "*C6", and a bad checksum
    // gives "*C7".
    unsigned sum = static_cast<unsigned>(line.size());
    for (const unsigned char c : line) {
        sum += c;
    }
    if (badChecksum) {
        ++sum;
    }
    char mark[8];
    std::snprintf(mark, sizeof mark, "*%02X", sum & 0xFFu);
    return std::string(line).append(mark).append(lineEnd);
}

std::map<char, std::string> ReportTexts(const BoxIdentity& identity,
                                        const std::vector<std::uint8_t>& page,
                                        std::uint64_t cycle) {
    TDeviceInfo device;
    ParseDeviceInfo(identity.deviceInfo.c_str(), &device);
    TFirmwareInfo firmware;
    ParseFirmwareValues(identity.firmwareInfo.c_str(), &firmware);
    auto u = [](std::uint32_t v) { return static_cast<unsigned>(v); };
    char text[160];
    std::map<char, std::string> texts;
    // The cycle number is in hex, so cycle 26 gives "T1a".
    std::snprintf(text, sizeof text, "T%llx", static_cast<unsigned long long>(cycle));
    texts['T'] = text;
    // The values parsed from the identity lines are written back in lower-case hex without leading
    // zeros.
    std::snprintf(text, sizeof text, "M%x H%x F%x V%x D%x I%x N%x C%x T%x", u(device.M),
                  u(device.H), u(device.F), u(device.V), u(device.D), u(device.I), u(device.N),
                  u(device.C), u(device.T));
    texts['M'] = text;
    std::snprintf(text, sizeof text, "A%x F%x V%x.%x.%x B%x D%x", u(firmware.A), u(firmware.F),
                  u(firmware.V1), u(firmware.V2), u(firmware.V3), u(firmware.B), u(firmware.D));
    texts['A'] = text;
    const std::string& name = identity.firmwareName;
    // The name's first character, the reply's 'R', is dropped, so "RZOR" gives "NZOR".
    texts['N'] = std::string("N").append(name.empty() ? name : name.substr(1));
    // Only a page of exactly the block size gives comment and settings texts; otherwise 'C' stands
    // alone and 'S' is empty.
    if (page.size() == paramset::kParameterBlockSize) {
        texts['C'] = std::string("C").append(
            Field(page, offsetof(paramset::ParameterBlock, Comment), paramset::kCommentSize));
        texts['S'] = Field(page, offsetof(paramset::ParameterBlock, SettingsDescription),
                           paramset::kSettingsDescriptionSize);
    } else {
        texts['C'] = std::string(1, 'C');
        texts['S'] = std::string();
    }
    return texts;
}

std::string ReportCycle(const ReportConfig& config, const BoxIdentity& identity,
                        const std::vector<std::uint8_t>& page, std::uint64_t cycle) {
    // The mixed endings rotate by line number across the whole cycle, the overlong and unknown-tag
    // lines included, so the sixth line ends with "\r\n" again.
    static const char* const kMixed[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    std::size_t lineNumber = 0;
    auto lineEnd = [&] {
        const std::size_t n = lineNumber++;
        return config.mixedLineEnds ? std::string(kMixed[n % std::size(kMixed)]) : config.lineEnd;
    };
    std::string out;
    // The framed line without its end is exactly overlongLine characters: 2 + (n - 5) + 3.
    // Example: 100 gives "?T", then 95 'x', then the checksum.
    if (config.overlongLine > 4) {
        // "?T", the filling, and the three characters of the checksum.
        out += ReportLine(std::string("T").append(config.overlongLine - 5, 'x'), lineEnd());
    }
    for (const char tag : config.unknownTags) {
        out += ReportLine(std::string(1, tag).append("unknown"), lineEnd());
    }
    const std::map<char, std::string> texts = ReportTexts(identity, page, cycle);
    // For each kind in order, a text from config.text wins, then the built text, else the bare tag
    // letter; a kind listed twice is sent twice.
    for (const char kind : config.kinds) {
        const auto own = config.text.find(kind);
        const auto made = texts.find(kind);
        const std::string text = own != config.text.end() ? own->second
                                 : made != texts.end()    ? made->second
                                                          : std::string(1, kind);
        // badChecksums lists the tags whose checksum is sent off by one.
        out += ReportLine(text, lineEnd(), config.badChecksums.find(kind) != std::string::npos);
    }
    return out;
}

std::vector<std::uint8_t> ParameterPage(const std::string& description,
                                        const std::string& comment) {
    paramset::ParameterBlock block;
    // The settings message fills the block first; the raw description then replaces that field,
    // cut short so at least its last byte stays NUL.
    paramset::ParseSettingsMessage(block, comment, description);
    std::memset(block.SettingsDescription, 0, sizeof block.SettingsDescription);
    std::memcpy(block.SettingsDescription, description.data(),
                std::min(description.size(), sizeof block.SettingsDescription - 1));
    std::uint8_t bytes[paramset::kParameterBlockSize];
    paramset::BlockToBytes(block, bytes);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof bytes);
}

const std::vector<std::uint8_t>& DefaultParameterPage() {
    // Built once on first use; BoxConfig copies it as its default page.
    static const std::vector<std::uint8_t> page = ParameterPage(
        "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
        "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03",
        "Road 4 cyl");
    return page;
}

} // namespace sim
