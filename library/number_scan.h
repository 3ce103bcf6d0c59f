// Reading unsigned numbers out of the texts a box sends (its bootloader's
// reply lines, its firmware's report lines) the way the C library's scanf
// reads them: leading white space, an optional sign, for hexadecimal an
// optional "0x", digits up to the first character that is none; except that
// a value above 2^32 - 1 saturates instead of overflowing.
#pragma once

#include <cstdint>

// Reads one number in base 10 or 16 at p. On success p moves past the
// number; false when no digit came (p and *out are then unchanged).
bool ScanNumber(const char*& p, int base, std::uint32_t* out);

// Numbers separated by '.' as a scanf format "%u.%u..." reads them into
// count fields: reading stops at the first number or separator that does not
// match, and the fields not reached keep their values.
void ScanDotted(const char* p, int base, std::uint32_t* const* fields, int count);

// The hexadecimal number right after the first occurrence of tag in text;
// 0 when the tag does not occur or no digit follows it.
std::uint32_t TaggedHexValue(const char* text, char tag);
