// Reading an INI key that a language-specific section may override.
#pragma once

#include "platform/ini.h"

#include <string>
#include <string_view>

// The value of key in section (def when missing). When the program's string
// table holds a language suffix (for example "_2"), the key is read again
// from the section named section + suffix, with the first value as default,
// so that a key present there wins. Neither program's table holds a suffix,
// so both read every such key from the plain section.
std::string ReadLocalizedKey(const platform::TIniFile& ini, std::string_view section,
                             std::string_view key, std::string_view def);
