/*
 * Locale-independent text helpers. Case folding and comparison work byte by byte on ASCII letters,
 * and parsing goes through strtod_l with a C locale made once. Integer reading and rounding clamp
 * to the target range, and formatting uses std::to_chars, which ignores the locale.
 */
#include "platform/text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace platform {

namespace {

// One C locale for the life of the process; strtod_l never looks at the
// global or thread locale.
locale_t CLocale() {
    // A failed newlocale gives 0, which ParseDoublePrefix checks before using it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare unsigned, so 0xE9 sorts after 'z'. Example: "abc" against "ABD" gives -1
        // at the third byte; "ab" against "abc" gives -1 by length.
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Read as unsigned, so bytes at or above 0x80 count as text and stay.
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33)
        --end;
    return text.substr(begin, end - begin);
}

std::size_t ParseDoublePrefix(std::string_view text, double& value) {
    value = 0.0;
    // strtod needs a terminated text; an embedded NUL ends the number anyway.
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    const locale_t locale = CLocale();
    // Without the C locale, plain strtod reads in the current locale.
    const double v = locale ? strtod_l(begin, &end, locale) : std::strtod(begin, &end);
    // No number read: value stays 0 and 0 bytes are reported.
    if (end == begin)
        return 0;
    value = v;
    return static_cast<std::size_t>(end - begin);
}

double StrToDouble(std::string_view text) {
    double value = 0.0;
    ParseDoublePrefix(text, value);
    return value;
}

std::int32_t AtoL(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, held just beyond the 32-bit range.
    constexpr std::int64_t limit = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    // Holding the magnitude at 2^32 keeps the int64 from overflowing on long digit runs while
    // staying past both 32-bit limits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            magnitude = limit;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    // Example: "-3000000000" gives a magnitude of 3000000000, and -3000000000 lies below the
    // minimum, so -2147483648 comes back.
    if (result > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (result < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(result);
}

double RoundHalfAway(double x) {
    if (!std::isfinite(x))
        return x;
    // 2.5 gives 3, -2.5 gives -3.
    return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

std::int64_t RoundClamp(double x, std::int64_t low, std::int64_t high) {
    // Example: NaN with [5, 10] gives 5.
    if (std::isnan(x))
        return (low <= 0 && 0 <= high) ? 0 : low;
    const double r = RoundHalfAway(x);
    // Compared as doubles, so a value beyond the int64 range is held at a limit before any cast.
    if (r <= static_cast<double>(low))
        return low;
    if (r >= static_cast<double>(high))
        return high;
    return static_cast<std::int64_t>(r);
}

std::uint16_t LowWord(double wholeNumber) {
    if (!std::isfinite(wholeNumber))
        return 0;
    // fmod is exact; a fractional part (never passed by callers) is dropped.
    double r = std::fmod(std::trunc(wholeNumber), 65536.0);
    // fmod keeps the sign of its argument: -1 gives -1, then 65535.
    if (r < 0)
        r += 65536.0;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(r) & 0xFFFFu);
}

std::string FormatInt(std::int64_t value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    // 400 bytes hold the largest double's 309 integer digits plus sign, point and 30 decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Should to_chars still report no room, the general form with 17 digits is given instead.
    if (result.ec != std::errc())
        return FormatGeneral(value, 17);
    return std::string(buffer, result.ptr);
}

std::string FormatGeneral(double value, int precision) {
    if (precision < 1)
        precision = 1;
    if (precision > 30)
        precision = 30;
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    // A failed conversion gives the empty text.
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

} // namespace platform
