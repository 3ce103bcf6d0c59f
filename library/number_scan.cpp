/*
 * Scans numbers from NUL-terminated text by stepping a pointer, with one digit check for bases 10
 * and 16 that the other scanners build on.
 */
#include "library/number_scan.h"

#include <cstring>

namespace {

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
    }
    // Rejects letters in base 10, since their values 10 to 15 are not below the base.
    return v < base ? v : -1;
}

} // namespace

int HexDigitValue(char c) {
    return DigitValue(c, 16);
}

const char* FindChar(const char* text, char c) {
    // strchr would find the terminating NUL for c == 0, hence the check.
    return c != 0 ? std::strchr(text, c) : nullptr;
}

bool ScanNumber(const char*& p, int base, std::uint32_t* out) {
    const char* s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) {
        ++s;
    }
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    // The prefix is skipped only when a hex digit follows, so "0xg" reads as 0 and stops at x.
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2], 16) >= 0) {
        s += 2;
    }
    if (DigitValue(*s, base) < 0) {
        return false;
    }
    std::uint64_t value = 0;
    bool saturated = false;
    for (int d; (d = DigitValue(*s, base)) >= 0; ++s) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu) {
            saturated = true;
            value = 0xFFFFFFFFu;
        }
    }
    std::uint32_t v = static_cast<std::uint32_t>(value);
    // A saturated negative stays 0xFFFFFFFF; otherwise "-1" wraps to 0xFFFFFFFF.
    if (negative && !saturated) {
        v = 0u - v;
    }
    *out = v;
    p = s;
    return true;
}

void ScanDotted(const char* p, int base, std::uint32_t* const* fields, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Example: "1.2x" into three fields sets the first two and stops at x.
            if (*p != '.') {
                return;
            }
            ++p;
        }
        if (!ScanNumber(p, base, fields[i])) {
            return;
        }
    }
}

std::uint32_t TaggedHexValue(const char* text, char tag) {
    const char* at = std::strchr(text, tag);
    std::uint32_t value = 0;
    if (at != nullptr && tag != 0) {
        const char* p = at + 1;
        ScanNumber(p, 16, &value);
    }
    return value;
}
