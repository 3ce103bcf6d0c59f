// Reading unsigned numbers out of the texts a box sends (its bootloader's
// reply lines, its firmware's report lines) the way the C library's scanf
// reads them: leading white space, an optional sign, for hexadecimal an
// optional "0x", digits up to the first character that is none; except that
// a value above 2^32 - 1 saturates instead of overflowing.
#pragma once

#include <cstdint>

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Reads one number in base 10 or 16 at p. On success p moves past the
// number; false when no digit came (p and *out are then unchanged).
bool ScanNumber(const char*& p, int base, std::uint32_t* out);

// Numbers separated by '.' as a scanf format "%u.%u..." reads them into
// count fields: reading stops at the first number or separator that does not
// match, and the fields not reached keep their values.
void ScanDotted(const char* p, int base, std::uint32_t* const* fields, int count);

// The first occurrence of c in text; null when there is none.
const char* FindChar(const char* text, char c);

// The hexadecimal number right after the first occurrence of tag in text;
// 0 when the tag does not occur or no digit follows it.
std::uint32_t TaggedHexValue(const char* text, char tag);

// The values a device gives as tagged hexadecimal numbers, each after the
// first occurrence of its letter in text, into the fields of the same
// names: M, H, F, V, D, C, I, N, T of a device record (the bootloader's
// identity reply, the firmware's identity line), and A, F, B, D and the
// version V1.V2.V3 (three numbers after V, joined by '.') of a firmware
// record. Fields narrower than 32 bits keep the number's low bits; a
// missing letter leaves its field as it is.
template <typename Record>
void ScanDeviceValues(const char* text, Record* record) {
    record->M = TaggedHexValue(text, 'M');
    record->H = TaggedHexValue(text, 'H');
    record->F = TaggedHexValue(text, 'F');
    record->V = TaggedHexValue(text, 'V');
    record->D = TaggedHexValue(text, 'D');
    record->C = TaggedHexValue(text, 'C');
    record->I = TaggedHexValue(text, 'I');
    record->N = TaggedHexValue(text, 'N');
    record->T = TaggedHexValue(text, 'T');
}

template <typename Record>
void ScanFirmwareValues(const char* text, Record* record) {
    record->A = static_cast<decltype(record->A)>(TaggedHexValue(text, 'A'));
    record->F = static_cast<decltype(record->F)>(TaggedHexValue(text, 'F'));
    record->B = TaggedHexValue(text, 'B');
    record->D = TaggedHexValue(text, 'D');
    if (const char* v = FindChar(text, 'V')) {
        std::uint32_t* const fields[3] = {&record->V1, &record->V2, &record->V3};
        ScanDotted(v + 1, 16, fields, 3);
    }
}
