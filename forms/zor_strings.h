// ZOR's string table: its messages, captions and labels by number
// (ZorString). Install it with platform::SetProgramStrings at start.
#pragma once

#include "platform/string_table.h"

namespace forms {

// The numbers of ZOR's strings. Numbers the table leaves out read as the
// empty text.
enum ZorString : int {
    zsTitle = 1000, // "ZOR", the application's title
    zsInvalidConfigurationFile = 1003,
    zsInvalidConfiguration = 1004,
    // The language suffix of localised INI sections; the table leaves it
    // out, so every localised key is read from its plain section.
    zsLanguageSuffix = 1005,
    zsGsfEngineSpeed = 1100,
    zsRlfEngineSpeed = 1101,
    zsStartEngineSpeed = 1102,
    zsEndEngineSpeed = 1103,
    zsNoTempFolder = 1200,
    zsNoTempName = 1201,
    zsSaveChanges = 1210,
    zsSaveChangesToFile = 1211, // one "%s": the file's name
    zsClearRecentFiles = 1220,
    zsReallyClearRecentFiles = 1221,
};

inline constexpr int kZorLanguageSuffixId = zsLanguageSuffix;

const platform::StringTable& ZorStrings();

} // namespace forms
