/*
 * Holds TORVIK's English texts as a constant table of number and text pairs and hands it out
 * through TorvikStrings. The strings header declares the numbers. The table is what
 * platform::SetProgramStrings installs. Some numbers share a text: the firmware and data error
 * lines are alike, and so are their one-"%s" device forms.
 */
#include "forms/torvik_strings.h"

namespace forms {
namespace {

// Numbers the table leaves out (tsFixedLine3, tsLanguageSuffix and the
// numbers without a name) read as the empty text.
constexpr platform::StringTableEntry kEntries[] = {
    {tsCannotOpenPort, "Cannot open serial port"},
    {tsNoThread, "Cannot create auxiliary thread"},
    {tsCannotReadDevice, "Cannot read device information"},
    {tsInvalidInputFile, "Invalid input file"},
    {tsFirmwareNotSupported, "New firmware is not supported by the device"},
    {tsDataNotCompatible, "Configuration is not compatible to firmware"},
    {tsFirmwareSuccess, "Firmware successfully programmed."},
    {tsFirmwareError, "Programming error!"},
    {tsFirmwareDeviceError, "Programming error (%s)!"},
    {tsCaption, "Firmware Update"},
    {tsFixedLine1, "1. Turn device off"},
    {tsFixedLine2, "2. Press \"Next\" to continue"},
    {tsPortLine1, "1. Select serial port"},
    {tsPortLine2, "2. Turn device off"},
    {tsPortLine3, "3. Press \"Next\" to continue"},
    {tsFileLine1, "1. Select file name"},
    {tsFileLine2, "2. Turn device off"},
    {tsFileLine3, "3. Press \"Next\" to continue"},
    {tsPortAndFileLine1, "1. Select serial port and file name"},
    {tsPortAndFileLine2, "2. Turn device off"},
    {tsPortAndFileLine3, "3. Press \"Next\" to continue"},
    {tsPressNextFirmware, "Press \"Next\" to program new firmware"},
    {tsPressNextData, "Press \"Next\" to program new configuration"},
    {tsDataSuccess, "Configuration successfully programmed."},
    {tsDataError, "Programming error!"},
    {tsDataDeviceError, "Programming error (%s)!"},
    {tsNoConverter, "Cannot find application to convert the configuration file"},
    {tsNoTempFolder, "Cannot find path for temporary files"},
    {tsNoTempName, "Cannot create temporary filename"},
    {tsConfigFileInvalid, "Config file invalid"},
    {tsClose, "Close"},
    {tsCancel, "Cancel"},
    {tsAbortedRun,
     "The programming of the firmware was prematuraly aborted, and the device was possibly "
     "left without a firmware. Please repeat the programming of the firmware."},
};

// The table is built from the entries and the number of the language-suffix string. Because it is
// constexpr at namespace scope, it is constant-initialised, so TorvikStrings can be called even
// during static start-up.
constexpr platform::StringTable kTable{kEntries, kTorvikLanguageSuffixId};

} // namespace

// Returns the same object on every call, so callers may keep the reference for the whole life of
// the program.
const platform::StringTable& TorvikStrings() {
    return kTable;
}

} // namespace forms
