/*
 * Checksum and accept test for report lines. For example, the text "AB" gives 2 + 65 + 66 = 133 =
 * 0x85, so "AB*85" is accepted with a text length of 2.
 */
#include "configurator/line_scanner.h"

#include "library/number_scan.h"

std::uint8_t LineChecksum(const char* text, std::size_t length) {
    unsigned sum = static_cast<unsigned>(length);
    for (std::size_t i = 0; i < length; ++i) {
        sum += static_cast<unsigned char>(text[i]);
    }
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

bool TLineScanner::Accepted(std::size_t& textLength) const {
    // The length test comes first so FLength - 3 cannot wrap.
    if (FLength < 3 || FLine[FLength - 3] != '*') {
        return false;
    }
    const int high = HexDigitValue(FLine[FLength - 2]);
    const int low = HexDigitValue(FLine[FLength - 1]);
    if (high < 0 || low < 0) {
        return false;
    }
    textLength = FLength - 3;
    return LineChecksum(FLine, textLength) == high * 16 + low;
}
