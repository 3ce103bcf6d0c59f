// The INI class in both modes: the input as a file (profile rules) and as an
// in-memory text. Every answer is compared with a plain model of the rules
// (a list of sections, each with its list of keys, searched from the front),
// before and after a few writes; a file written out reads back as the same
// lines.
#include "platform/ini.h"

#include "fuzz/fuzz_file.h"
#include "platform/text.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::EqualsNoCase;
using platform::Trim;

// One key line as the model reads it. hasValue is false for a profile line with no '=': such a key
// is listed, but Read answers it with the default. line indexes Model::lines so that Write can
// rewrite that very line.
struct ModelKey {
    std::string key;
    std::string value;
    bool hasValue = false;
    std::size_t line = 0;
};

// insertAt is the index just after the section's last key line (profile) or last non-comment line
// (memory), or just after the header if neither follows. Write puts new keys there.
struct ModelSection {
    std::string name;
    std::vector<ModelKey> keys;
    std::size_t insertAt = 0;
};

// profile picks the rules: true for TIniFile on a file, false for TMemIniFile. lines is the source
// of truth, and sections is derived from it, so Parse must run after every change to lines.
struct Model {
    bool profile = true;
    std::vector<std::string> lines;
    std::vector<ModelSection> sections;

    void Parse() {
        sections.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            profile ? ProfileLine(lines[i], i) : MemoryLine(lines[i], i);
    }

    // Strips one matching pair of single or double quotes. For example 'x' gives x, while "x' and
    // a lone quote stay as they are.
    static std::string_view Unquote(std::string_view v) {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            return v.substr(1, v.size() - 2);
        return v;
    }

    // Profile rules: lines are trimmed, and ';' starts a comment. A header may lack ']', in which
    // case all after '[' is its name. Key lines before the first header are ignored, and a line
    // without '=' is a key without a value. For example, a line of a = "b" gives key a with value
    // b.
    void ProfileLine(std::string_view line, std::size_t i) {
        const std::string_view t = Trim(line);
        if (t.empty() || t.front() == ';')
            return;
        if (t.front() == '[') {
            const std::size_t close = t.find(']');
            const std::string_view name =
                close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
            sections.push_back({std::string(Trim(name)), {}, i + 1});
            return;
        }
        if (sections.empty())
            return;
        ModelKey k;
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos) {
            k.key = t;
        } else {
            k.key = Trim(t.substr(0, eq));
            k.value = Unquote(Trim(t.substr(eq + 1)));
            k.hasValue = true;
        }
        // A line such as =x has an empty key. It is dropped and does not move insertAt.
        if (k.key.empty())
            return;
        k.line = i;
        sections.back().keys.push_back(k);
        sections.back().insertAt = i + 1;
    }

    // Memory rules take lines untrimmed. A header must start with '[' and end with ']', and keys
    // and values keep their spaces, so " a=b" has key " a". A line without '=' only moves
    // insertAt.
    void MemoryLine(std::string_view line, std::size_t i) {
        if (line.empty() || line.front() == ';')
            return;
        if (line.front() == '[' && line.size() >= 2 && line.back() == ']') {
            sections.push_back({std::string(line.substr(1, line.size() - 2)), {}, i + 1});
            return;
        }
        if (sections.empty())
            return;
        sections.back().insertAt = i + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return;
        sections.back().keys.push_back(
            {std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)), true, i});
    }

    // Matching ignores case and the first match wins, so a later section with the same name is
    // never found and its keys are invisible to Read and Keys.
    const ModelSection* Find(std::string_view name) const {
        for (const ModelSection& s : sections) {
            if (EqualsNoCase(s.name, name))
                return &s;
        }
        return nullptr;
    }

    static const ModelKey* Find(const ModelSection& s, std::string_view key) {
        for (const ModelKey& k : s.keys) {
            if (EqualsNoCase(k.key, key))
                return &k;
        }
        return nullptr;
    }

    std::string Read(std::string_view section, std::string_view key, std::string_view def) const {
        const ModelSection* s = Find(section);
        const ModelKey* k = s != nullptr ? Find(*s, key) : nullptr;
        return k != nullptr && k->hasValue ? k->value : std::string(def);
    }

    // Each name is listed once, at its first occurrence: a section counts only when Find returns
    // that very section, so [A] followed by [a] yields just A.
    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        for (const ModelSection& s : sections) {
            if (Find(s.name) == &s)
                names.push_back(s.name);
        }
        return names;
    }

    // The same first-occurrence rule holds for keys, and only inside the first section of that
    // name.
    std::vector<std::string> Keys(std::string_view section) const {
        std::vector<std::string> names;
        const ModelSection* s = Find(section);
        if (s == nullptr)
            return names;
        for (const ModelKey& k : s->keys) {
            if (Find(*s, k.key) == &k)
                names.push_back(k.key);
        }
        return names;
    }

    // The change a successful write makes.
    void Write(std::string_view section, std::string_view key, std::string_view value) {
        // Mirrors a write on the lines, then reparses. A missing section is appended at the end
        // with its key, and in profile mode a blank line goes before it unless the last line is
        // already blank.
        const ModelSection* s = Find(section);
        const std::string line = std::string(key) + "=" + std::string(value);
        if (s == nullptr) {
            if (profile && !lines.empty() && !Trim(lines.back()).empty())
                lines.emplace_back();
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(line);
        } else if (const ModelKey* k = Find(*s, key)) {
            // The rewritten line keeps the stored spelling of the key, so writing ID over id
            // leaves id. In profile mode the old spacing and quotes are dropped.
            lines[k->line] = k->key + "=" + std::string(value);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(s->insertAt), line);
        }
        Parse();
    }
};

// The lines of a file as the profile rules cut them.
std::vector<std::string> FileLines(std::string_view text) {
    // Drops one leading byte order mark, then splits at CR, LF or CRLF. A final line end adds no
    // empty line: a\r\nb\n gives a and b, a\n\n gives a and an empty line, and an empty text gives
    // no lines.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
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
    return lines;
}

// Aborting makes the fuzzer record the input as a crash in any build.
void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Checks the raw lines, the section list, and each section's keys with their values, then every
// pair of probes, including names that do not exist. Both sides must return the same "\x01"
// default wherever a key is missing or has no value.
void Compare(const platform::TIniFile& ini, const Model& model,
             const std::vector<std::string>& probes) {
    Check(ini.Lines() == model.lines);
    const std::vector<std::string> sections = model.Sections();
    Check(ini.ReadSections() == sections);
    for (const std::string& s : sections) {
        const std::vector<std::string> keys = model.Keys(s);
        Check(ini.ReadSection(s) == keys);
        for (const std::string& k : keys) {
            Check(ini.ReadString(s, k, "\x01") == model.Read(s, k, "\x01"));
            // Every listed key must exist, including a profile key written without '='.
            Check(ini.ValueExists(s, k));
        }
    }
    for (const std::string& s : probes) {
        Check(ini.SectionExists(s) == (model.Find(s) != nullptr));
        Check(ini.ReadSection(s) == model.Keys(s));
        for (const std::string& k : probes)
            Check(ini.ReadString(s, k, "\x01") == model.Read(s, k, "\x01"));
    }
}

// Names to ask for and to write: a few trimmed pieces of the input and
// their upper-case forms.
std::vector<std::string> Probes(const std::vector<std::string>& lines) {
    // Starts from fixed names. From each of the first six lines it then takes up to 16 characters
    // of the trimmed text after any '[' and before the first ']' or '='. For example, [Settings]
    // gives Settings and SETTINGS, which tests look-up that ignores case.
    std::vector<std::string> probes = {"", "Settings", "Id"};
    for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
        std::string_view t = Trim(lines[i]);
        if (!t.empty() && t.front() == '[')
            t.remove_prefix(1);
        t = t.substr(0, t.find_first_of("]="));
        std::string upper(t.substr(0, 16));
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        probes.emplace_back(t.substr(0, 16));
        probes.push_back(upper);
    }
    return probes;
}

// The model changes only for writes that succeed. The second Compare then requires a refused write
// to have left every line as it was.
void Exercise(platform::TIniFile& ini, Model& model, const std::vector<std::string>& probes) {
    Compare(ini, model, probes);
    // A handful of writes: names from the input, values old and new.
    std::size_t writes = 0;
    for (std::size_t i = 0; i < probes.size() && writes < 4; ++i) {
        const std::string& section = probes[i];
        // Pairs each section with another probe as its key: with 5 probes, i=0 takes probe 3 and
        // i=1 takes probe 0.
        const std::string& key = probes[(i * 7 + 3) % probes.size()];
        const std::string value = "v" + std::to_string(i);
        const bool written = ini.WriteString(section, key, value);
        if (!written)
            continue;
        ++writes;
        model.Write(section, key, value);
        // The immediate read-back is made in memory mode only. File mode is checked by the full
        // Compare that follows.
        if (!model.profile)
            Check(ini.ReadString(section, key, "") == value);
    }
    Compare(ini, model, probes);
}

} // namespace

// Runs one input through both modes. Memory mode cuts lines with SplitLines and profile mode with
// FileLines, and both share the probes taken from the memory split.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Model memory;
    memory.profile = false;
    memory.lines = platform::SplitLines(text);
    memory.Parse();
    const std::vector<std::string> probes = Probes(memory.lines);
    platform::TMemIniFile mem;
    mem.SetText(text);
    Exercise(mem, memory, probes);

    Model profile;
    profile.lines = FileLines(text);
    profile.Parse();
    const std::string& path = fuzz::PutFile(data, size);
    platform::TIniFile file(path);
    file.SetAutoUpdate(false);
    Exercise(file, profile, probes);

    // The written file reads back as the same lines, unless a byte order
    // mark begins the first line (reading drops one each time).
    if (file.UpdateFile() &&
        (profile.lines.empty() || profile.lines.front().rfind("\xEF\xBB\xBF", 0) != 0))
        Check(platform::TIniFile(path).Lines() == profile.lines);
    return 0;
}
