// Messages by number. Each window program compiles its own table in (from
// forms/) and installs it at start; a number the table does not hold reads
// as the empty text, as does every number while no table is installed.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

struct StringTableEntry {
    int id;
    std::string_view text;
};

class StringTable {
public:
    // entries need not be sorted; the first entry of a number wins.
    // languageSuffixId names the string that holds the language suffix of
    // localised INI sections (the table may leave it out).
    constexpr StringTable(std::span<const StringTableEntry> entries, int languageSuffixId)
        : entries_(entries), languageSuffixId_(languageSuffixId) {}

    // The text of number id, or the empty text when the table lacks it.
    std::string Load(int id) const;

    // The suffix that names a localised section ("" when the table has none).
    std::string LanguageSuffix() const { return Load(languageSuffixId_); }

    int LanguageSuffixId() const { return languageSuffixId_; }

private:
    std::span<const StringTableEntry> entries_;
    int languageSuffixId_;
};

// Installs the program's table (null removes it) and returns the one it
// replaced. Install it before other threads start reading strings.
const StringTable* SetProgramStrings(const StringTable* table);

// The installed table, or null.
const StringTable* ProgramStrings();

// The installed table's text of number id; empty when it has none.
std::string LoadStr(int id);

// The installed table's language suffix; empty when it has none.
std::string LanguageSuffix();

// text with its first "%s" replaced by value; every other byte, "%" included,
// stays as it is. Messages with a placeholder come from the string table or
// from a configuration file, so they are never used as a printf format.
std::string ReplaceFirstPercentS(std::string_view text, std::string_view value);

} // namespace platform
