#include "forms/torvik_strings.h"

namespace forms {
namespace {

// Numbers the table leaves out (1012, 1027, 1028, 1029, 1031, 1032 and 1036
// to 1039) read as the empty text.
constexpr platform::StringTableEntry kEntries[] = {
    {1000, "Cannot open serial port"},
    {1001, "Cannot create auxiliary thread"},
    {1002, "Cannot read device information"},
    {1003, "Invalid input file"},
    {1004, "New firmware is not supported by the device"},
    {1005, "Configuration is not compatible to firmware"},
    {1006, "Firmware successfully programmed."},
    {1007, "Programming error!"},
    {1008, "Programming error (%s)!"},
    {1009, "Firmware Update"},
    {1010, "1. Turn device off"},
    {1011, "2. Press \"Next\" to continue"},
    {1013, "1. Select serial port"},
    {1014, "2. Turn device off"},
    {1015, "3. Press \"Next\" to continue"},
    {1016, "1. Select file name"},
    {1017, "2. Turn device off"},
    {1018, "3. Press \"Next\" to continue"},
    {1019, "1. Select serial port and file name"},
    {1020, "2. Turn device off"},
    {1021, "3. Press \"Next\" to continue"},
    {1022, "Press \"Next\" to program new firmware"},
    {1023, "Press \"Next\" to program new configuration"},
    {1024, "Configuration successfully programmed."},
    {1025, "Programming error!"},
    {1026, "Programming error (%s)!"},
    {1030, "Cannot find application to convert the configuration file"},
    {1033, "Cannot find path for temporary files"},
    {1034, "Cannot create temporary filename"},
    {1035, "Config file invalid"},
    {1040, "Close"},
    {1041, "Cancel"},
    {1042, "The programming of the firmware was prematuraly aborted, and the device was possibly "
           "left without a firmware. Please repeat the programming of the firmware."},
};

constexpr platform::StringTable kTable{kEntries, kTorvikLanguageSuffixId};

} // namespace

const platform::StringTable& TorvikStrings() {
    return kTable;
}

} // namespace forms
