// SENNOX's own INI reader. It loads a parameter-set file into memory once and
// answers look-ups of one value by section and key name. Its rules are its
// own and differ from the profile rules of platform/ini on purpose:
// - lines end with a line feed; white space is 0x09 to 0x0D and blank;
// - section and key names compare without regard to ASCII case;
// - a section name is taken exactly as it stands between "[" and "]";
// - names and values are trimmed; quotes stay part of a value; there is no
//   comment syntax;
// - the first matching line wins, also across repeated sections.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace converter {

// Files larger than this are not loaded (every look-up then yields its
// default, and the converter reports an invalid input). Parameter sets are a
// few kilobytes.
inline constexpr long kMaxIniFileSize = 1024 * 1024;

class IniFile {
public:
    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Loads the whole file; a null path, a file that does not open, an empty
    // or oversized file, or a short read leave the object empty.
    void Load(const char* path);

    bool Loaded() const { return text_ != nullptr; }

    // The value of key in section: the reader's value buffer (valid until
    // the next look-up) when found, else defaultValue itself (may be null).
    const char* ReadString(const char* section, const char* key, const char* defaultValue);

    // The value read as a decimal number; a missing key or an empty value
    // gives defaultValue. The number ends at the first character that does
    // not fit ("95%" gives 95); a text that does not begin with one gives 0.
    double ReadFloat(const char* section, const char* key, double defaultValue);

private:
    std::unique_ptr<char[]> storage_; // text, its terminator, then the value buffer
    char* text_ = nullptr;
    char* value_ = nullptr;
    int valueSize_ = 0;
};

// The look-up itself: fills dest (of destSize bytes) with the value of key
// in section of text and returns true, or leaves the default there (or the
// empty text when the default does not fit) and returns false.
bool GetProfileValue(const char* section, const char* key, const char* defaultValue, char* dest,
                     std::size_t destSize, const char* text);

// Advances over white space; stops at another character or at the end.
const char* SkipWhiteSpace(const char* p);

// Moves end back over white space, never before begin; returns the new end.
const char* TrimRight(const char* begin, const char* end);

// The next line feed at or after p, or the terminating zero.
const char* FindLineEnd(const char* p);

// The leading decimal number of text (white space, sign, digits, ".",
// exponent), in the C locale whatever the process locale; 0 when the text
// does not begin with a number.
double ParseLeadingNumber(const char* text);

} // namespace converter
