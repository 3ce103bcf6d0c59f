#include "paramset/settings_message.h"

#include "platform/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace paramset {

namespace {

std::string_view Bounded(std::string_view text, std::size_t max) {
    if (text.size() > max)
        text = text.substr(0, max);
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One "%x" of a formatted scan: white space skipped, an optional sign and
// "0x" prefix, hexadecimal digits of either case. The result is the number
// as a signed 32-bit value; false when there are no digits or the number
// does not fit 32 bits (such a number counts as not read).
bool ScanHex(std::string_view text, std::size_t& pos, std::int64_t& value) {
    std::size_t i = pos;
    while (i < text.size() && platform::IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    bool overflow = false;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i, ++digits) {
        magnitude = (magnitude << 4) | static_cast<unsigned>(HexDigit(text[i]));
        if (magnitude > 0xFFFFFFFFu) {
            overflow = true;
            magnitude = 0xFFFFFFFFu;
        }
    }
    if (digits == 0 || overflow)
        return false;
    pos = i;
    // The 32-bit pattern read as a signed number, as the scan stores it.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
}

// Reads count numbers separated by "-" from pos; reading stops at the first
// mismatch, and the numbers not read stay -1.
void ScanFields(std::string_view text, std::size_t pos, std::int64_t* values, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n)
        values[n] = -1;
    for (std::size_t n = 0; n < count; ++n) {
        if (n > 0) {
            if (pos >= text.size() || text[pos] != '-')
                return;
            ++pos;
        }
        if (!ScanHex(text, pos, values[n]))
            return;
    }
}

struct Field {
    std::size_t offset;
    std::size_t width; // 1 or 2 bytes
};

#define ZOR_FIELD(name)                                                                            \
    Field {                                                                                        \
        offsetof(ParameterBlock, name), sizeof(ParameterBlock::name)                               \
    }

struct Tag {
    char letter;
    std::size_t count;
    std::array<Field, 8> fields;
};

const std::array<Tag, 9> kTags{{
    {'C', 1, {ZOR_FIELD(HardwareConfiguration)}},
    {'D', 1, {ZOR_FIELD(MaxBreakDuration)}},
    {'R', 1, {ZOR_FIELD(RestartMode)}},
    {'N', 1, {ZOR_FIELD(CylinderCount)}},
    {'I', 2, {ZOR_FIELD(IgnitionCount), ZOR_FIELD(IgnitionCycleSize)}},
    {'F',
     8,
     {ZOR_FIELD(GsfOn), ZOR_FIELD(GsfOff), ZOR_FIELD(GsfT0), ZOR_FIELD(GsfT1), ZOR_FIELD(GsfT2),
      ZOR_FIELD(GsfT3), ZOR_FIELD(RbdBegin), ZOR_FIELD(RbdEnd)}},
    {'L', 4, {ZOR_FIELD(RlfOn), ZOR_FIELD(RlfOff), ZOR_FIELD(RlfT1), ZOR_FIELD(RlfT2)}},
    {'M', 1, {ZOR_FIELD(MinEngineSpeed)}},
    {'T',
     5,
     {ZOR_FIELD(TcRpmMin), ZOR_FIELD(TcRpmOn), ZOR_FIELD(TcRpmOff), ZOR_FIELD(TcFlashCycle),
      ZOR_FIELD(TcCount)}},
}};

#undef ZOR_FIELD

// Stores the low 8 or 16 bits of a number that is 0 or greater.
void Store(ParameterBlock& block, const Field& field, std::int64_t value) {
    if (value < 0)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(&block);
    if (field.width == 1) {
        bytes[field.offset] = static_cast<unsigned char>(value & 0xFF);
    } else {
        const auto word = static_cast<std::uint16_t>(value & 0xFFFF);
        bytes[field.offset] = static_cast<unsigned char>(word & 0xFF);
        bytes[field.offset + 1] = static_cast<unsigned char>(word >> 8);
    }
}

} // namespace

bool ParseSettingsMessage(ParameterBlock& block, std::string_view comment,
                          std::string_view settings) {
    comment = Bounded(comment, kCommentMessageMax);
    settings = Bounded(settings, kSettingsMessageMax);

    InitParameterBlock(block);
    SetComment(block, comment);

    const std::size_t s = settings.find('S');
    if (s == std::string_view::npos)
        return false;
    std::int64_t identity[2];
    ScanFields(settings, s + 1, identity, 2);
    if (identity[0] != block.Signature || identity[1] != block.FormatVersion)
        return false;

    for (const Tag& tag : kTags) {
        const std::size_t at = settings.find(tag.letter);
        if (at == std::string_view::npos)
            continue;
        std::int64_t values[8];
        ScanFields(settings, at + 1, values, tag.count);
        for (std::size_t n = 0; n < tag.count; ++n)
            Store(block, tag.fields[n], values[n]);
    }
    return true;
}

} // namespace paramset
