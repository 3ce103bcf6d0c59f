/*
 * Keeps an INI text as one string of line contents with the breaks cut out, plus lineEnds_, the
 * end offset of each line in that string. Parse rebuilds the section and key tables after every
 * change. Names are stored as offsets into the text and found through two open-addressing hash
 * tables, compared without case. Profile rules trim names and values and drop matching quotes;
 * with autoUpdate_ they write each change to path_ at once and restore the previous text when
 * writing fails. Memory rules read lines exactly as written.
 */
#include "platform/ini.h"

#include "platform/atomic_file.h"
#include "platform/name_hash.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Settings and parameter-set files are a few kilobytes; the converter
// refuses parameter sets above 1 MiB as well. Larger files read as empty.
constexpr off_t kMaxFileSize = 1024 * 1024;

// Every failure gives an empty string, so a bad file reads as an empty one: an empty path, a
// failed open, a non-regular file, a file over kMaxFileSize, or a read error.
std::string ReadWholeFile(const std::string& path) {
    std::string data;
    if (path.empty())
        return data;
    // Non-blocking, so that a named pipe cannot hold the reader up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return data;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        close(fd);
        return data;
    }
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            data.clear(); // a file that cannot be read in full reads as empty
            break;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        // The size is checked again while reading, since the file can grow after fstat.
        if (data.size() > static_cast<std::size_t>(kMaxFileSize)) {
            data.clear();
            break;
        }
    }
    close(fd);
    return data;
}

std::string_view Unquote(std::string_view value) {
    // Only a matching pair is removed: 'abc' or "abc" gives abc, while a mismatched pair or a lone
    // quote character stays unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Joins the parts of a line (written out: GCC 12 warns wrongly about
// operator+ on temporaries at -O3).
std::string Join(std::string_view a, std::string_view b, std::string_view c) {
    std::string line;
    line.reserve(a.size() + b.size() + c.size());
    line.append(a).append(b).append(c);
    return line;
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Slots for count entries: a power of two, at most half of them taken.
std::size_t SlotsFor(std::size_t count) {
    // The table is always at least twice the count, so a probe always meets an empty slot: 20
    // entries go from 16 to 32 to 64 slots.
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    return slots;
}

void PutSlot(std::vector<std::uint32_t>& slots, std::uint64_t hash, std::uint32_t number) {
    const std::size_t mask = slots.size() - 1;
    // Linear probing from the hash masked to the table size; numbers are stored plus one so that 0
    // marks an empty slot.
    std::size_t i = hash & mask;
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = number + 1;
}

} // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    // Everything from the first NUL on is ignored. "\r\n", a lone "\r" and a lone "\n" each end a
    // line, and text after the last break is a final line: "a\n\nb" gives "a", "", "b", and "a\n"
    // gives only "a".
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

TIniFile::TIniFile(std::string path)
    : rules_(Rules::Profile), path_(std::move(path)), autoUpdate_(true) {
    std::string data = ReadWholeFile(path_);
    // In a file a NUL byte is no end of the text: keep every line.
    const std::size_t skip = std::string_view(data).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    SetData(std::move(data), skip);
}

TIniFile::TIniFile(Rules rules) : rules_(rules) {}

void TIniFile::SetData(std::string data, std::size_t skip) {
    ClearContent();
    // The count is an upper bound, since "\r\n" counts twice; it only serves the size check and
    // the reserve.
    std::size_t lines = 1;
    for (std::size_t i = skip; i < data.size(); ++i) {
        if (data[i] == '\n' || data[i] == '\r')
            ++lines;
    }
    // Offsets and line numbers must stay below kNone, the value the lookups return for "not
    // found".
    if (data.size() - skip >= kNone || lines >= kNone)
        return; // too large for the index: reads as empty
    lineEnds_.reserve(lines);
    // The line ends are cut out in place: the text is held once.
    std::size_t out = 0;
    std::size_t i = skip;
    while (i < data.size()) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lineEnds_.push_back(static_cast<Index>(out));
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            ++i;
        } else {
            // Characters move down over the removed breaks; out never passes i, so the copy works
            // in place.
            data[out++] = data[i++];
        }
    }
    // A final line without a break is kept only if it has content: "a\nb" gives ends 1 and 2,
    // while "a\n" gives only 1.
    if (out > (lineEnds_.empty() ? 0 : lineEnds_.back()))
        lineEnds_.push_back(static_cast<Index>(out));
    data.resize(out);
    text_ = std::move(data);
    Parse();
}

void TIniFile::SetLines(const std::vector<std::string>& lines) {
    ClearContent();
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size();
    if (size >= kNone || lines.size() >= kNone)
        return; // too large for the index: reads as empty
    text_.reserve(size);
    lineEnds_.reserve(lines.size());
    for (const std::string& line : lines) {
        text_ += line;
        lineEnds_.push_back(static_cast<Index>(text_.size()));
    }
    Parse();
}

std::vector<std::string> TIniFile::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(LineCount());
    for (std::size_t i = 0; i < LineCount(); ++i)
        lines.emplace_back(Line(i));
    return lines;
}

bool TIniFile::AppendLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos)
            return false;
        size += line.size();
    }
    // What the index cannot hold is not stored.
    if (size >= kNone - text_.size() || lines.size() >= kNone - LineCount())
        return false;
    const std::size_t oldSize = text_.size();
    const std::size_t oldLines = LineCount();
    for (const std::string& line : lines) {
        text_ += line;
        lineEnds_.push_back(static_cast<Index>(text_.size()));
    }
    Parse();
    // With automatic updating the file is rewritten at once; if that fails, the appended lines are
    // cut off and the tables rebuilt, so memory matches the file.
    if (rules_ == Rules::Profile && autoUpdate_ && !UpdateFile()) {
        text_.resize(oldSize);
        lineEnds_.resize(oldLines);
        Parse();
        return false;
    }
    return true;
}

void TIniFile::ClearContent() {
    text_.clear();
    lineEnds_.clear();
    sections_.clear();
    keys_.clear();
    sectionSlots_.clear();
    keySlots_.clear();
}

void TIniFile::Clear() {
    // Only memory is emptied; the file is not rewritten.
    ClearContent();
}

std::string_view TIniFile::Line(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : lineEnds_[index - 1];
    return std::string_view(text_).substr(begin, lineEnds_[index] - begin);
}

TIniFile::LineParts TIniFile::FileLineParts(std::string_view line) {
    LineParts parts;
    const std::string_view t = Trim(line);
    // Profile rules: the line is trimmed first, so an indented ';' or '[' still counts.
    if (t.empty() || t.front() == ';')
        return parts;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        parts.kind = Kind::Section;
        // A section line without ']' takes the rest of the line as its name; text after ']' is
        // ignored.
        parts.name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
        return parts;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        // A line without '=' is a key without a value here, and ReadString returns the default for
        // it.
        parts.name = t;
    } else {
        parts.name = Trim(t.substr(0, eq));
        parts.value = Unquote(Trim(t.substr(eq + 1)));
        parts.hasValue = true;
    }
    // A line whose name trims to nothing is no key.
    parts.kind = parts.name.empty() ? Kind::Other : Kind::Key;
    return parts;
}

TIniFile::LineParts TIniFile::Classify(std::string_view line) const {
    if (rules_ == Rules::Profile)
        return FileLineParts(line);
    LineParts parts;
    if (line.empty() || line.front() == ';')
        return parts;
    // Memory rules: nothing is trimmed, and a section needs '[' first and ']' last, so "[a] " with
    // a trailing space is a Bare line.
    if (line.front() == '[' && line.size() >= 2 && line.back() == ']') {
        parts.kind = Kind::Section;
        parts.name = line.substr(1, line.size() - 2);
        return parts;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        parts.kind = Kind::Bare; // a line without "=" names no key
        return parts;
    }
    parts.kind = Kind::Key;
    parts.name = line.substr(0, eq);
    parts.value = line.substr(eq + 1);
    parts.hasValue = true;
    return parts;
}

TIniFile::Name TIniFile::NameOf(std::string_view name) const {
    // name must view text_ itself, as the views from Line do; the offset stays valid only until
    // text_ changes.
    return Name{static_cast<Index>(name.data() - text_.data()), static_cast<Index>(name.size())};
}

std::string_view TIniFile::Text(Name name) const {
    return std::string_view(text_).substr(name.begin, name.size);
}

std::string_view TIniFile::SectionName(Index section) const {
    return Text(sections_[section].name);
}

std::string_view TIniFile::KeyName(Index key) const {
    return Text(keys_[key].name);
}

TIniFile::Index TIniFile::KeyEnd(Index section) const {
    // A section's keys are contiguous and end where the next section's keys begin, because Parse
    // adds keys only to the last section added.
    return section + 1 < sections_.size() ? sections_[section + 1].firstKey
                                          : static_cast<Index>(keys_.size());
}

std::uint64_t TIniFile::KeyHash(Index section, std::string_view name) const {
    // Key hashes take section + 1 as the second argument while section names use 0; FindKey still
    // confirms the section by the key's index range.
    return HashNameNoCase(name, section + 1);
}

TIniFile::Index TIniFile::FindSection(std::string_view name) const {
    if (sectionSlots_.empty())
        return kNone;
    const std::size_t mask = sectionSlots_.size() - 1;
    // Probing stops at the first empty slot; names compare without case, so "Main" finds "[main]".
    for (std::size_t i = HashNameNoCase(name, 0) & mask; sectionSlots_[i] != 0;
         i = (i + 1) & mask) {
        const Index section = sectionSlots_[i] - 1;
        if (EqualsNoCase(SectionName(section), name))
            return section;
    }
    return kNone;
}

TIniFile::Index TIniFile::FindKey(Index section, std::string_view name) const {
    if (section == kNone || keySlots_.empty())
        return kNone;
    const Index first = sections_[section].firstKey;
    const Index end = KeyEnd(section);
    const std::size_t mask = keySlots_.size() - 1;
    for (std::size_t i = KeyHash(section, name) & mask; keySlots_[i] != 0; i = (i + 1) & mask) {
        const Index key = keySlots_[i] - 1;
        // A slot may hold an equal name from another section, so the key's index must lie within
        // this section's keys.
        if (key >= first && key < end && EqualsNoCase(KeyName(key), name))
            return key;
    }
    return kNone;
}

void TIniFile::RehashSections(std::size_t slots) {
    sectionSlots_.assign(slots, 0);
    for (Index s = 0; s < sections_.size(); ++s)
        PutSlot(sectionSlots_, HashNameNoCase(SectionName(s), 0), s);
}

void TIniFile::RehashKeys(std::size_t slots) {
    keySlots_.assign(slots, 0);
    for (Index s = 0; s < sections_.size(); ++s) {
        for (Index k = sections_[s].firstKey; k < KeyEnd(s); ++k)
            PutSlot(keySlots_, KeyHash(s, KeyName(k)), k);
    }
}

void TIniFile::AddSection(Index line, std::string_view name) {
    sections_.push_back(Section{line, line + 1, static_cast<Index>(keys_.size()), NameOf(name)});
    // The table grows once it is more than half full: the ninth section makes 18 > 16 and rehashes
    // into 32 slots, and an empty table grows to 16 on the first name.
    if (2 * sections_.size() > sectionSlots_.size())
        RehashSections(SlotsFor(sections_.size()));
    else
        PutSlot(sectionSlots_, HashNameNoCase(name, 0), static_cast<Index>(sections_.size() - 1));
}

void TIniFile::AddKey(Index section, Index line, std::string_view name) {
    keys_.push_back(Key{line, NameOf(name)});
    // Rehashing walks all sections, and the key just pushed already lies in the last section's
    // range, so it is placed too.
    if (2 * keys_.size() > keySlots_.size())
        RehashKeys(SlotsFor(keys_.size()));
    else
        PutSlot(keySlots_, KeyHash(section, name), static_cast<Index>(keys_.size() - 1));
}

void TIniFile::Parse() {
    sections_.clear();
    keys_.clear();
    sectionSlots_.clear();
    keySlots_.clear();
    // Lines before the first section, and the lines of a section whose name
    // came before, belong to no section that is ever read.
    Index current = kNone;
    for (Index i = 0; i < LineCount(); ++i) {
        const LineParts parts = Classify(Line(i));
        switch (parts.kind) {
        case Kind::Other:
            break;
        case Kind::Section:
            // A repeated section header is skipped along with all its lines, so the first of equal
            // names wins.
            if (FindSection(parts.name) != kNone) {
                current = kNone;
            } else {
                AddSection(i, parts.name);
                current = static_cast<Index>(sections_.size() - 1);
            }
            break;
        case Kind::Key:
        case Kind::Bare:
            if (current == kNone)
                break;
            // insertAt follows the section's last key or bare line, so new keys go before trailing
            // blank and comment lines.
            sections_[current].insertAt = i + 1;
            // A repeated key in a section keeps only its first occurrence.
            if (parts.kind == Kind::Key && FindKey(current, parts.name) == kNone)
                AddKey(current, i, parts.name);
            break;
        }
    }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    const Index k = FindKey(FindSection(section), key);
    if (k == kNone)
        return std::string(def);
    // The value is parsed again from the line, so it always reflects the current text.
    const LineParts parts = Classify(Line(keys_[k].line));
    return std::string(parts.hasValue ? parts.value : def);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    const Index s = FindSection(section);
    if (s == kNone)
        return keys;
    for (Index k = sections_[s].firstKey; k < KeyEnd(s); ++k)
        keys.emplace_back(KeyName(k));
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (Index s = 0; s < sections_.size(); ++s)
        names.emplace_back(SectionName(s));
    return names;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != kNone;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(FindSection(section), key) != kNone;
}

void TIniFile::ReplaceLine(std::size_t index, std::string_view line) {
    const std::size_t begin = index == 0 ? 0 : lineEnds_[index - 1];
    const std::size_t oldSize = lineEnds_[index] - begin;
    text_.replace(begin, oldSize, line);
    // Each end from this line on shifts by the size change, and unsigned wrap makes shrinking work
    // too: a 5-character line replaced by 8 adds 3 to each.
    for (std::size_t i = index; i < LineCount(); ++i)
        lineEnds_[i] = static_cast<Index>(lineEnds_[i] - oldSize + line.size());
}

void TIniFile::InsertLine(std::size_t index, std::string_view line) {
    const std::size_t begin = index == 0 ? 0 : lineEnds_[index - 1];
    text_.insert(begin, line);
    lineEnds_.insert(lineEnds_.begin() + static_cast<std::ptrdiff_t>(index),
                     static_cast<Index>(begin));
    for (std::size_t i = index; i < LineCount(); ++i)
        lineEnds_[i] = static_cast<Index>(lineEnds_[i] + line.size());
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A break or NUL would split the line, '=' in a key would end it early, and ']' in a section
    // would cut its name.
    if (key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value) || key.find('=') != std::string_view::npos ||
        section.find(']') != std::string_view::npos)
        return false;
    if (rules_ == Rules::Profile) {
        // Names are stored trimmed; a name that would read as a section line
        // or a comment, or that trims to nothing, cannot be stored.
        const std::string_view k = Trim(key);
        if (k.empty() || k.front() == '[' || k.front() == ';')
            return false;
    } else if (key.front() == '[' || key.front() == ';') {
        return false;
    }
    // What the index cannot hold is not stored.
    const std::size_t added = section.size() + key.size() + value.size() + 3;
    // Up to three lines may be added: a blank separator, the header and the key.
    if (added >= kNone - text_.size() || LineCount() + 3 >= kNone)
        return false;

    // Copies kept to undo the change if writing the file fails.
    const std::string savedText = text_;
    const std::vector<Index> savedEnds = lineEnds_;
    const Index s = FindSection(section);
    if (s == kNone) {
        // Profile files get a blank line before a new section unless the last line is already
        // blank.
        if (rules_ == Rules::Profile && LineCount() > 0 && !Trim(Line(LineCount() - 1)).empty())
            InsertLine(LineCount(), "");
        InsertLine(LineCount(), Join("[", section, "]"));
        InsertLine(LineCount(), Join(key, "=", value));
    } else if (const Index k = FindKey(s, key); k != kNone) {
        // An existing key keeps the spelling of its stored name; the whole line is rebuilt with
        // the new value.
        ReplaceLine(keys_[k].line, Join(KeyName(k), "=", value));
    } else {
        InsertLine(sections_[s].insertAt, Join(key, "=", value));
    }
    Parse();
    if (rules_ == Rules::Profile && autoUpdate_ && !UpdateFile()) {
        text_ = savedText;
        lineEnds_ = savedEnds;
        Parse();
        return false;
    }
    return true;
}

bool TIniFile::UpdateFile() const {
    if (rules_ != Rules::Profile || path_.empty())
        return false;
    std::string data;
    data.reserve(text_.size() + 2 * LineCount());
    for (std::size_t i = 0; i < LineCount(); ++i) {
        data += Line(i);
        // Every line, the last included, ends with "\r\n", whatever breaks the file had.
        data += "\r\n";
    }
    return WriteFileAtomically(path_, data.data(), data.size());
}

TMemIniFile::TMemIniFile() : TIniFile(Rules::Memory) {}

void TMemIniFile::SetStrings(const std::vector<std::string>& lines) {
    SetLines(lines);
}

// Unlike the file constructor, this skips no leading marker bytes.
void TMemIniFile::SetText(std::string_view text) {
    // The text ends at its first NUL, as SplitLines cuts it.
    SetData(std::string(text.substr(0, text.find('\0'))), 0);
}

} // namespace platform
