// INI files with the rules of the Windows profile functions, and the same
// class holding an INI text in memory.
//
// Disk mode (TIniFile): the file is read when the object is made; a missing
// or unreadable file, a path that is no regular file, or a file larger than
// 1 MiB (no settings or parameter-set file comes near it) reads as empty.
// Lines end with CR LF, LF or CR; a leading UTF-8 byte order mark is skipped.
// A section line begins (after blanks) with "[" and names the text up to the
// first "]"; lines that begin with ";" are comments. Section and key names
// compare without regard to ASCII case; the first section of a name and,
// within it, the first line of a key win. Names and values are trimmed, and
// one pair of matching quotes (" or ') around a value is removed. A key
// present with an empty value reads as the empty text, not as the default.
// Every WriteString rewrites the whole file with CR LF line ends, complete or
// not at all (temporary file and rename), unless automatic updates are
// switched off; UpdateFile then writes the collected changes at once.
//
// In-memory mode (TMemIniFile, filled with SetStrings or SetText) keeps the
// exact rules of a string-list INI: empty lines and lines beginning with ";"
// are skipped; a line is a section line only when it begins with "[" and its
// last byte is "]" (the name is the text between them); no line and no name
// is trimmed; lines before the first section line are dropped; a key is the
// text before a line's first "=", its value everything after it; the first
// section of a name and the first line of a key win.
//
// Both modes hold the text once, with a few bytes of index per line, and
// find sections and keys through hash tables of their names, so a look-up
// does not depend on the size of the file. The names are hashed with a key
// drawn at random for each process (platform/name_hash.h), so that no file
// can crowd its names into one place of a table: a file made for that reads
// as fast as any other. A content of 4 GiB or more (or
// as many lines) reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TIniFile {
public:
    // Disk mode on path; reads the file now.
    explicit TIniFile(std::string path);
    virtual ~TIniFile() = default;
    TIniFile(const TIniFile&) = default;
    TIniFile& operator=(const TIniFile&) = default;

    // The file's path; empty in memory mode.
    const std::string& FileName() const { return path_; }

    // The value of key in section, or def when the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The key names of the section in file order, each name once.
    std::vector<std::string> ReadSection(std::string_view section) const;

    // The section names in file order, each name once.
    std::vector<std::string> ReadSections() const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Sets key in section: replaces the value of the key's first line, or
    // adds the key after the last key of the section, or adds the section at
    // the end. In disk mode with automatic updates the file is rewritten at
    // once. False (nothing changed) when a name or the value cannot be stored
    // in an INI line (empty key, a line break or NUL anywhere, "=" in the
    // key, "]" in the section name) or when the file could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Forgets every section and key (the file itself is not touched).
    void Clear();

    // Automatic updates are on in disk mode. Switched off, writes collect in
    // memory until UpdateFile.
    void SetAutoUpdate(bool on) { autoUpdate_ = on; }

    // Writes the whole content to the file (CR LF line ends), complete or not
    // at all. False in memory mode or when the file could not be written.
    bool UpdateFile() const;

    // The content as lines.
    std::vector<std::string> Lines() const;

    // Adds lines as they stand at the end of the content (a section line
    // among them starts a section). False (nothing changed) when a line holds
    // a line break or the index cannot hold them. Written as the other
    // changes are: at once with automatic updates, else by UpdateFile.
    bool AppendLines(const std::vector<std::string>& lines);

    // What a line is: a section line, a key line (in memory mode only with
    // "="), a line without "=" in memory mode, or none of these (blank,
    // comment, a name that trims to nothing in disk mode).
    enum class Kind { Other, Section, Key, Bare };
    struct LineParts {
        Kind kind = Kind::Other;
        std::string_view name; // section or key name
        std::string_view value;
        bool hasValue = false;
    };
    // A line of a file as disk mode reads it; the parts point into line.
    static LineParts FileLineParts(std::string_view line);

protected:
    enum class Rules { Profile, Memory };
    explicit TIniFile(Rules rules);
    void SetLines(const std::vector<std::string>& lines);
    // Takes the lines of data from offset skip on (ends: CR LF, LF or CR; a
    // last line without an end counts).
    void SetData(std::string data, std::size_t skip);

private:
    // Line numbers, offsets into text_, and numbers of sections and keys.
    using Index = std::uint32_t;
    static constexpr Index kNone = UINT32_MAX;

    // Names are kept as their place in text_, so that comparing a name
    // never scans its line again.
    struct Name {
        Index begin = 0;
        Index size = 0;
    };
    struct Section {
        Index line = 0;
        Index insertAt = 0; // line number after the section's last key
        Index firstKey = 0; // its keys are keys_[firstKey] up to the next section's
        Name name;
    };
    struct Key {
        Index line = 0;
        Name name;
    };

    std::size_t LineCount() const { return lineEnds_.size(); }
    std::string_view Line(std::size_t index) const;
    LineParts Classify(std::string_view line) const;
    Name NameOf(std::string_view name) const;
    std::string_view Text(Name name) const;
    std::string_view SectionName(Index section) const;
    std::string_view KeyName(Index key) const;
    Index KeyEnd(Index section) const;
    std::uint64_t KeyHash(Index section, std::string_view name) const;
    Index FindSection(std::string_view name) const;
    Index FindKey(Index section, std::string_view name) const;
    void AddSection(Index line, std::string_view name);
    void AddKey(Index section, Index line, std::string_view name);
    void RehashSections(std::size_t slots);
    void RehashKeys(std::size_t slots);
    void Parse();
    void ClearContent();
    void ReplaceLine(std::size_t index, std::string_view line);
    void InsertLine(std::size_t index, std::string_view line);

    Rules rules_;
    std::string path_;
    bool autoUpdate_ = false;
    std::string text_;              // the bytes of every line, back to back
    std::vector<Index> lineEnds_;   // where each line ends in text_
    std::vector<Section> sections_; // the first section of each name, in file order
    std::vector<Key> keys_;         // the first key of each name, by section
    // Hash tables with linear probing: section or key number + 1, 0 free.
    std::vector<Index> sectionSlots_;
    std::vector<Index> keySlots_;
};

class TMemIniFile : public TIniFile {
public:
    TMemIniFile();

    // Replaces the content with these lines.
    void SetStrings(const std::vector<std::string>& lines);

    // Replaces the content with the lines of text (ends: CR LF, LF or CR).
    void SetText(std::string_view text);
};

// Cuts a text into lines as a string list takes its text: a line ends at
// CR LF, LF or CR; a last line without an end counts; the text ends at its
// first NUL.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace platform
