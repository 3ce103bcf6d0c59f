#include "forms/zor_strings.h"

namespace forms {
namespace {

// The language suffix (1005) is left out: it reads as the empty text.
constexpr platform::StringTableEntry kEntries[] = {
    {1000, "ZOR"},
    {1003, "Invalid configuration file!"},
    {1004, "Invalid configuration!"},
    {1100, "GSF en&gine speed:"},
    {1101, "RLF engi&ne speed:"},
    {1102, "Start en&gine speed:"},
    {1103, "End en&gi&ne speed:"},
    {1200, "Cannot find path for temporary files"},
    {1201, "Cannot create temporary filename"},
    {1210, "Save changes?"},
    {1211, "Save changes to file \"%s\"?"},
    {1220, "&Clear recent file list"},
    {1221, "Do you really want to clear the recent files list?"},
};

constexpr platform::StringTable kTable{kEntries, kZorLanguageSuffixId};

} // namespace

const platform::StringTable& ZorStrings() {
    return kTable;
}

} // namespace forms
