// Byte texts and numbers as every program reads and writes them: ASCII case
// folding (never the locale's collation), blank trimming, and decimal numbers
// parsed and printed in the C locale whatever locale the user or Qt has set.
// Every conversion checks its range: no input text leads to undefined
// behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ASCII upper case letters to lower case; all other bytes unchanged.
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);

// True when both texts are equal with ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Compares with ASCII letters folded to lower case and bytes as unsigned:
// negative, 0 or positive.
int CompareNoCase(std::string_view a, std::string_view b);

// True for the white space of the C locale: blank, tab, line feed, vertical
// tab, form feed and carriage return.
bool IsSpace(char c);

// Removes every byte below 33 (blanks, tabs, line ends, control bytes) at
// both ends.
std::string_view Trim(std::string_view text);

// Reads a number as the C library's strtod reads it in the C locale: leading
// white space skipped, reading stops at the first byte that cannot continue
// the number. Returns the number of bytes consumed (0 when the text does not
// begin with a number; value is then 0). Overflow gives +-HUGE_VAL; hexadecimal
// numbers, "inf" and "nan" are read as strtod reads them.
std::size_t ParseDoublePrefix(std::string_view text, double& value);

// The number at the start of text as strtod reads it, 0 when there is none.
double StrToDouble(std::string_view text);

// Reads like atol: optional leading white space and sign, then decimal
// digits up to the first other byte; no digits give 0. A number beyond the
// 32-bit range is held at the nearest limit.
std::int32_t AtoL(std::string_view text);

// Rounds half away from zero (x >= 0: floor(x + 0.5), else ceil(x - 0.5)).
// NaN and the infinities are returned unchanged.
double RoundHalfAway(double x);

// x rounded half away from zero and held within [low, high]; NaN gives 0
// (or low when 0 lies outside the range).
std::int64_t RoundClamp(double x, std::int64_t low, std::int64_t high);

// The low 16 bits of a whole number given as a double (exact for every
// finite value, two's complement for negative ones); NaN and the infinities
// give 0.
std::uint16_t LowWord(double wholeNumber);

// Decimal text of a number, C locale.
std::string FormatInt(std::int64_t value);

// The value with exactly `decimals` digits after the point (printf "%.*f"),
// C locale, always with "." as the decimal point.
std::string FormatFixed(double value, int decimals);

// The value as printf "%.*g" formats it with the given precision, C locale.
std::string FormatGeneral(double value, int precision);

} // namespace platform
