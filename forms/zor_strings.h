// ZOR's string table: its messages, captions and labels by number
// (1000-1221). Install it with platform::SetProgramStrings at start.
#pragma once

#include "platform/string_table.h"

namespace forms {

// The number of the language suffix of localised INI sections; the table
// leaves it out, so every localised key is read from its plain section.
inline constexpr int kZorLanguageSuffixId = 1005;

const platform::StringTable& ZorStrings();

} // namespace forms
