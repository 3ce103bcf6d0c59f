/*
 * Two reads: the plain section's value becomes the default of the suffixed read, so a missing
 * suffixed key falls back to it.
 */
#include "library/localized_key.h"

#include "platform/string_table.h"

std::string ReadLocalizedKey(const platform::TIniFile& ini, std::string_view section,
                             std::string_view key, std::string_view def) {
    std::string value = ini.ReadString(section, key, def);
    const std::string suffix = platform::LanguageSuffix();
    if (suffix.empty()) {
        return value;
    }
    const std::string localized = std::string(section) + suffix;
    return ini.ReadString(localized, key, value);
}
