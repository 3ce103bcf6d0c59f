/*
 * Sorts a parameter-set file's lines into what ZOR's reader does not consume, so a save can write
 * it back. KeptContentOf walks the lines once and tracks a Place: lines before any header go to
 * leadingLines, unread lines of every Settings section go to settingsLines, and every other
 * section is stored whole. Each new header, and the end of input, first closes the open other
 * section through endSection.
 */
#include "paramset/kept_content.h"

#include "paramset/settings_keys.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <algorithm>
#include <string_view>

namespace paramset {

namespace {

using Kind = platform::TIniFile::Kind;

bool IsBlank(std::string_view line) {
    return platform::Trim(line).empty();
}

bool IsReadSettingsKey(std::string_view name) {
    return std::any_of(kReadSettingsKeys.begin(), kReadSettingsKeys.end(),
                       [&](std::string_view key) { return platform::EqualsNoCase(key, name); });
}

void DropTrailingBlanks(std::vector<std::string>& lines) {
    while (!lines.empty() && IsBlank(lines.back()))
        lines.pop_back();
}

// Where the lines read so far stand.
enum class Place { Leading, Settings, Other };

} // namespace

KeptContent KeptContentOf(const std::vector<std::string>& lines) {
    KeptContent kept;
    Place place = Place::Leading;
    bool idSection = false; // the other section is one of the older identity
    bool hasKey = false;    // the other section keeps a key line
    // Acts only when the open section is an other one. It is called before each header is handled
    // and once after the loop, so the last section is closed too.
    auto endSection = [&] {
        if (place != Place::Other)
            return;
        DropTrailingBlanks(kept.sections.back());
        // hasKey ignores the skipped Id key, so an Id section left with only comments or blank
        // lines is dropped, header included.
        if (idSection && !hasKey)
            kept.sections.pop_back();
    };

    for (const std::string& line : lines) {
        const platform::TIniFile::LineParts parts = platform::TIniFile::FileLineParts(line);
        if (parts.kind == Kind::Section) {
            endSection();
            if (platform::EqualsNoCase(parts.name, kSettingsSection)) {
                // No line is stored for a Settings header, so the lines of several Settings
                // sections end up merged in settingsLines.
                place = Place::Settings; // the writer writes its own header
            } else {
                place = Place::Other;
                idSection = platform::EqualsNoCase(parts.name, kOldIdSection);
                hasKey = false;
                kept.sections.push_back({line});
            }
            continue;
        }
        const bool key = parts.kind == Kind::Key;
        switch (place) {
        case Place::Leading:
            kept.leadingLines.push_back(line);
            break;
        case Place::Settings:
            if (!IsBlank(line) && !(key && IsReadSettingsKey(parts.name)))
                kept.settingsLines.push_back(line);
            break;
        case Place::Other:
            // The identity key is skipped only in the older Id section; an Id key in any other
            // section is kept.
            if (idSection && key && platform::EqualsNoCase(parts.name, kIdKey))
                break;
            hasKey = hasKey || key;
            kept.sections.back().push_back(line);
            break;
        }
    }
    endSection();

    std::vector<std::string>& leading = kept.leadingLines;
    DropTrailingBlanks(leading);
    // Trailing blanks are already gone, so this trims leading blanks; an all-blank lead ends up
    // empty.
    leading.erase(leading.begin(), std::find_if(leading.begin(), leading.end(),
                                                [](const std::string& l) { return !IsBlank(l); }));
    return kept;
}

} // namespace paramset
