// What a parameter-set file carries beyond what ZOR's reader reads, kept so
// that a save puts it back as it stood: the keys of section Settings that
// ZOR does not read (SENNOX's Firmware and Title, keys of other programs or
// of the user), the comment lines among them, and every other section whole
// (SENNOX's [GearLever]). What ZOR reads is not kept: the keys of
// paramset/settings_keys.h under any of their names, every copy of them, and
// key Id of section Id (the older identity). The record carries their
// meaning, and a saved file states it once, as the writer writes it.
//
// Kept lines stay byte for byte as they stood, in their order (only their
// line ends become CR LF, as the writer ends every line):
// - lines before the first section (a heading comment) stay before it;
// - the kept lines of section Settings, of every section of that name, come
//   after the record's keys, in the one section Settings; blank lines there
//   are dropped;
// - every other section comes after them, its header line first, each after
//   one blank line and without the blank lines that ended it. A section Id
//   left without a key line is dropped.
#pragma once

#include <string>
#include <vector>

namespace paramset {

struct KeptContent {
    std::vector<std::string> leadingLines;          // before the first section
    std::vector<std::string> settingsLines;         // of section Settings
    std::vector<std::vector<std::string>> sections; // other sections, header line first

    bool operator==(const KeptContent&) const = default;
};

// What the lines of a parameter-set file carry beyond ZOR's reader, the
// lines as platform::TIniFile reads a file (line ends cut, a leading byte
// order mark skipped) and names compared as it compares them (without
// regard to case).
KeptContent KeptContentOf(const std::vector<std::string>& lines);

} // namespace paramset
