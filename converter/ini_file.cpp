/*
 * Loads a parameter-set file into one buffer and answers each look-up by scanning the text from
 * its start. GetProfileValue walks line by line with SkipWhiteSpace, FindLineEnd and TrimRight,
 * tracking whether the last section header matched. It copies the first matching value into the
 * reader's value buffer. ReadString wraps that look-up, and ReadFloat parses its result with
 * ParseLeadingNumber.
 */
#include "converter/ini_file.h"

#include "platform/file_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace converter {

namespace {

// White space is blank, tab, line feed, vertical tab, form feed and carriage return, so a carriage
// return before a line feed is trimmed from values.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only A to Z are folded; other bytes compare as they are.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal names: same length, ASCII letters compared without case.
bool SameName(const char* begin, const char* end, const char* name) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (std::strlen(name) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (Fold(begin[i]) != Fold(name[i])) {
            return false;
        }
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

const char* SkipWhiteSpace(const char* p) {
    // Line feeds count as white space, so blank lines and leading spaces are skipped before each
    // line is examined.
    while (*p != '\0' && IsWhite(*p)) {
        ++p;
    }
    return p;
}

const char* TrimRight(const char* begin, const char* end) {
    while (end > begin && IsWhite(end[-1])) {
        --end;
    }
    return end;
}

const char* FindLineEnd(const char* p) {
    while (*p != '\0' && *p != '\n') {
        ++p;
    }
    return p;
}

bool GetProfileValue(const char* section, const char* key, const char* defaultValue, char* dest,
                     std::size_t destSize, const char* text) {
    if (dest == nullptr || destSize == 0) {
        return false;
    }
    if (defaultValue == nullptr) {
        defaultValue = "";
    }
    // The default goes into dest first so that every false return leaves it there; a default of
    // destSize characters or more leaves the empty text.
    dest[0] = '\0';
    const std::size_t defaultLength = std::strlen(defaultValue);
    if (defaultLength < destSize) {
        std::memcpy(dest, defaultValue, defaultLength + 1);
    }
    if (text == nullptr) {
        return false;
    }
    bool inSection = false;
    const char* p = text;
    for (;;) {
        p = SkipWhiteSpace(p);
        if (*p == '\0') {
            return false;
        }
        const char* lineEnd = FindLineEnd(p);
        // Every closed header sets inSection anew, so a later header with the same name turns
        // matching back on and a different one turns it off.
        if (*p == '[') {
            const char* close = static_cast<const char*>(std::memchr(p, ']', lineEnd - p));
            if (close != nullptr) {
                inSection = SameName(p + 1, close, section);
                if (*lineEnd == '\0') {
                    return false;
                }
                p = lineEnd + 1;
                continue;
            }
            ++p; // an unclosed "[": an ordinary line after it
        }
        if (inSection) {
            const char* equals = static_cast<const char*>(std::memchr(p, '=', lineEnd - p));
            // The key's left side is already trimmed by SkipWhiteSpace; a line without "=" or with
            // another name is passed over.
            if (equals != nullptr && SameName(p, TrimRight(p, equals), key)) {
                const char* valueBegin = equals + 1;
                while (valueBegin < lineEnd && IsWhite(*valueBegin)) {
                    ++valueBegin;
                }
                const char* valueEnd = TrimRight(valueBegin, lineEnd);
                const std::size_t length = static_cast<std::size_t>(valueEnd - valueBegin);
                if (length < destSize) {
                    std::memcpy(dest, valueBegin, length);
                    dest[length] = '\0';
                    return true;
                }
                // Too long for the buffer: a later line may still match.
            }
        }
        if (*lineEnd == '\0') {
            return false;
        }
        p = lineEnd + 1;
    }
}

void IniFile::Load(const char* path) {
    storage_.reset();
    text_ = nullptr;
    value_ = nullptr;
    valueSize_ = 0;
    if (path == nullptr) {
        return;
    }
    // Opened only as a regular file: a named pipe put at the path would
    // hold an open for reading until a writer came.
    platform::FileReader file;
    if (!file.Open(path)) {
        return;
    }
    const std::uint64_t size = file.Size();
    if (size > 0 && size <= static_cast<std::uint64_t>(kMaxIniFileSize)) {
        const std::size_t n = static_cast<std::size_t>(size);
        // Allocates 2n+2 zeroed bytes: n of text, its terminator, then n+1 for the value buffer. A
        // value is never longer than the text, so any value fits, and an empty file stays
        // unloaded.
        std::unique_ptr<char[]> block(new char[2 * n + 2]());
        if (file.ReadAt(0, block.get(), n) == n) {
            storage_ = std::move(block);
            text_ = storage_.get();
            value_ = text_ + n + 1;
            valueSize_ = static_cast<int>(n + 1);
        }
    }
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) {
    if (text_ == nullptr) {
        return defaultValue;
    }
    if (GetProfileValue(section, key, defaultValue, value_, static_cast<std::size_t>(valueSize_),
                        text_)) {
        return value_;
    }
    return defaultValue;
}

double IniFile::ReadFloat(const char* section, const char* key, double defaultValue) {
    // The empty default makes a missing key and an empty value one case, both giving defaultValue.
    const char* text = ReadString(section, key, "");
    if (text == nullptr || *text == '\0') {
        return defaultValue;
    }
    return ParseLeadingNumber(text);
}

double ParseLeadingNumber(const char* text) {
    const char* p = SkipWhiteSpace(text);
    const char* start = p;
    bool negative = false;
    // The sign is taken off here and applied at the end, since std::from_chars does not accept a
    // leading "+".
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        start = p;
    }
    const char* q = p;
    std::size_t digits = 0;
    while (IsDigit(*q)) {
        ++q;
        ++digits;
    }
    if (*q == '.') {
        ++q;
        while (IsDigit(*q)) {
            ++q;
            ++digits;
        }
    }
    // A lone "." or a sign without digits gives 0.
    if (digits == 0) {
        return 0.0;
    }
    // The exponent is consumed only when digits follow: "2e" and "2e+" parse as 2.
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') {
            ++e;
        }
        if (IsDigit(*e)) {
            while (IsDigit(*e)) {
                ++e;
            }
            q = e;
        }
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(start, q, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large: infinity; too small: zero. Both end up as 0 when stored.
        value = 0.0;
    } else if (ec != std::errc() || ptr == start) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace converter
