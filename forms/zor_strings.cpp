/*
 * Holds ZOR's English texts as a constant table of number and text pairs and hands it out through
 * ZorStrings. The '&' in the labels stays part of each text.
 */
#include "forms/zor_strings.h"

namespace forms {
namespace {

// The language suffix (zsLanguageSuffix) is left out: it reads as the
// empty text.
constexpr platform::StringTableEntry kEntries[] = {
    {zsTitle, "ZOR"},
    {zsInvalidConfigurationFile, "Invalid configuration file!"},
    {zsInvalidConfiguration, "Invalid configuration!"},
    {zsGsfEngineSpeed, "GSF en&gine speed:"},
    {zsRlfEngineSpeed, "RLF engi&ne speed:"},
    {zsStartEngineSpeed, "Start en&gine speed:"},
    {zsEndEngineSpeed, "End en&gi&ne speed:"},
    {zsNoTempFolder, "Cannot find path for temporary files"},
    {zsNoTempName, "Cannot create temporary filename"},
    {zsSaveChanges, "Save changes?"},
    {zsSaveChangesToFile, "Save changes to file \"%s\"?"},
    {zsClearRecentFiles, "&Clear recent file list"},
    {zsReallyClearRecentFiles, "Do you really want to clear the recent files list?"},
};

// Built at compile time from the entries and the language-suffix number, so it needs no run-time
// set-up.
constexpr platform::StringTable kTable{kEntries, kZorLanguageSuffixId};

} // namespace

// Every call returns the same table, and the reference stays valid for the program's life.
const platform::StringTable& ZorStrings() {
    return kTable;
}

} // namespace forms
