// TORVIK's string table: its messages, captions and instruction lines by
// number (1000-1042). Install it with platform::SetProgramStrings at start.
#pragma once

#include "platform/string_table.h"

namespace forms {

// The number of the language suffix of localised INI sections; the table
// leaves it out, so every localised key is read from its plain section.
inline constexpr int kTorvikLanguageSuffixId = 1027;

const platform::StringTable& TorvikStrings();

} // namespace forms
