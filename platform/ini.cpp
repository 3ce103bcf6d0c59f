#include "platform/ini.h"

#include "platform/atomic_file.h"
#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Larger files are not settings files; they read as empty.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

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
        if (data.size() > static_cast<std::size_t>(kMaxFileSize)) {
            data.clear();
            break;
        }
    }
    close(fd);
    return data;
}

std::string_view Unquote(std::string_view value) {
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

} // namespace

std::vector<std::string> SplitLines(std::string_view text) {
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
    std::string_view text(data);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // In a file a NUL byte is no end of the text: keep every line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    SetLines(std::move(lines));
}

TIniFile::TIniFile(Rules rules) : rules_(rules) {}

void TIniFile::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Parse();
}

void TIniFile::Clear() {
    lines_.clear();
    sections_.clear();
}

void TIniFile::Parse() {
    sections_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (rules_ == Rules::Profile)
            ParseProfileLine(lines_[i], i);
        else
            ParseMemoryLine(lines_[i], i);
    }
}

void TIniFile::ParseProfileLine(std::string_view line, std::size_t index) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';')
        return;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        const std::string_view name =
            close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
        sections_.push_back(Section{std::string(Trim(name)), {}, index + 1});
        return;
    }
    if (sections_.empty())
        return; // lines before the first section belong to no section
    Section& section = sections_.back();
    Entry entry;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        entry.key = std::string(t);
    } else {
        entry.key = std::string(Trim(t.substr(0, eq)));
        entry.value = std::string(Unquote(Trim(t.substr(eq + 1))));
        entry.hasValue = true;
    }
    if (entry.key.empty())
        return;
    entry.line = index;
    section.entries.push_back(std::move(entry));
    section.insertAt = index + 1;
}

void TIniFile::ParseMemoryLine(std::string_view line, std::size_t index) {
    if (line.empty() || line.front() == ';')
        return;
    if (line.front() == '[' && line.size() >= 2 && line.back() == ']') {
        sections_.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}, index + 1});
        return;
    }
    if (sections_.empty())
        return;
    Section& section = sections_.back();
    section.insertAt = index + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return; // a line without "=" names no key
    Entry entry;
    entry.key = std::string(line.substr(0, eq));
    entry.value = std::string(line.substr(eq + 1));
    entry.hasValue = true;
    entry.line = index;
    section.entries.push_back(std::move(entry));
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_) {
        if (EqualsNoCase(section.name, name))
            return &section;
    }
    return nullptr;
}

const TIniFile::Entry* TIniFile::FindEntry(const Section& section, std::string_view key) {
    for (const Entry& entry : section.entries) {
        if (EqualsNoCase(entry.key, key))
            return &entry;
    }
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    const Section* s = FindSection(section);
    if (s == nullptr)
        return std::string(def);
    const Entry* e = FindEntry(*s, key);
    if (e == nullptr || !e->hasValue)
        return std::string(def);
    return e->value;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = FindSection(section);
    if (s == nullptr)
        return keys;
    for (const Entry& entry : s->entries) {
        if (FindEntry(*s, entry.key) == &entry)
            keys.push_back(entry.key);
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        if (FindSection(section.name) == &section)
            names.push_back(section.name);
    }
    return names;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    return s != nullptr && FindEntry(*s, key) != nullptr;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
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

    std::vector<std::string> saved = lines_;
    const Section* s = FindSection(section);
    if (s == nullptr) {
        if (rules_ == Rules::Profile && !lines_.empty() && !Trim(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back(Join("[", section, "]"));
        lines_.push_back(Join(key, "=", value));
    } else if (const Entry* e = FindEntry(*s, key)) {
        lines_[e->line] = Join(e->key, "=", value);
    } else {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(s->insertAt),
                      Join(key, "=", value));
    }
    Parse();
    if (rules_ == Rules::Profile && autoUpdate_ && !UpdateFile()) {
        lines_ = std::move(saved);
        Parse();
        return false;
    }
    return true;
}

bool TIniFile::UpdateFile() const {
    if (rules_ != Rules::Profile || path_.empty())
        return false;
    std::string data;
    for (const std::string& line : lines_) {
        data += line;
        data += "\r\n";
    }
    return WriteFileAtomically(path_, data.data(), data.size());
}

TMemIniFile::TMemIniFile() : TIniFile(Rules::Memory) {}

void TMemIniFile::SetStrings(const std::vector<std::string>& lines) {
    SetLines(lines);
}

void TMemIniFile::SetText(std::string_view text) {
    SetLines(SplitLines(text));
}

} // namespace platform
