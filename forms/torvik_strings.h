// TORVIK's string table: its messages, captions and instruction lines by
// number (TorvikString). Install it with platform::SetProgramStrings at
// start.
#pragma once

#include "platform/string_table.h"

namespace forms {

// The numbers of TORVIK's strings. Numbers the table leaves out read as the
// empty text.
enum TorvikString : int {
    tsCannotOpenPort = 1000,
    tsNoThread = 1001,
    tsCannotReadDevice = 1002,
    tsInvalidInputFile = 1003,
    tsFirmwareNotSupported = 1004,
    tsDataNotCompatible = 1005,
    tsFirmwareSuccess = 1006,
    tsFirmwareError = 1007,
    tsFirmwareDeviceError = 1008, // one "%s": the box's error text
    tsCaption = 1009,             // the wizard's title
    // The instruction lines of page "Start", three for each choice the user
    // has: neither port nor file, the port, the file, both.
    tsFixedLine1 = 1010,
    tsFixedLine2 = 1011,
    tsFixedLine3 = 1012, // left out: an empty line
    tsPortLine1 = 1013,
    tsPortLine2 = 1014,
    tsPortLine3 = 1015,
    tsFileLine1 = 1016,
    tsFileLine2 = 1017,
    tsFileLine3 = 1018,
    tsPortAndFileLine1 = 1019,
    tsPortAndFileLine2 = 1020,
    tsPortAndFileLine3 = 1021,
    tsPressNextFirmware = 1022,
    tsPressNextData = 1023,
    tsDataSuccess = 1024,
    tsDataError = 1025,
    tsDataDeviceError = 1026, // one "%s": the box's error text
    // The language suffix of localised INI sections; the table leaves it
    // out, so every localised key is read from its plain section.
    tsLanguageSuffix = 1027,
    tsNoConverter = 1030,
    tsNoTempFolder = 1033,
    tsNoTempName = 1034,
    tsConfigFileInvalid = 1035,
    tsClose = 1040,
    tsCancel = 1041,
    tsAbortedRun = 1042,
};

inline constexpr int kTorvikLanguageSuffixId = tsLanguageSuffix;

const platform::StringTable& TorvikStrings();

} // namespace forms
