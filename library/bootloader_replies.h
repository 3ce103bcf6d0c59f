// Reading the bootloader's reply lines into the records the wizard keeps.
// A reply is a line of printable characters as the link collected it,
// NUL-terminated, usually ended by '\n'; it begins with 'R' when the box
// accepted the command and with 'E' when it refused it.
//
// Numbers are read as library/number_scan.h reads them: the way the C
// library's scanf does, except that a value above 2^32 - 1 saturates.
#pragma once

#include "library/device_info.h"

#include <string>

// The 'B' reply: "RTBL V" and four decimal numbers separated by '.'. The
// record is cleared first; numbers that do not match stay 0. True when the
// first number is not 0.
bool ParseBootloaderVersion(const char* reply, TBootloaderVersion* version);

// The 'C' reply: 'R', then a hexadecimal value after each tag letter (M, H,
// F, V, D, C, I, N, T), each found at its first occurrence after the reply's
// first character, also inside another value. The record is cleared first;
// a missing tag leaves 0. False (record cleared) for a reply that does not
// begin with 'R'.
bool ParseDeviceInfo(const char* reply, TDeviceInfo* info);

// The 'D' reply: 'R', then the firmware's name up to '\n'. The name is cut
// to what the record holds (71 characters); a reply that does not begin
// with 'R' or has no '\n' leaves the name empty. Only the name is touched.
void ParseFirmwareName(const char* reply, TFirmwareInfo* info);

// The 'E' reply: 'R', then tagged hexadecimal values A, F, B, D and, after
// the first 'V', three hexadecimal numbers separated by '.' (V1, V2, V3).
// The name is left as it is; every value is cleared first. False (values
// cleared) for a reply that does not begin with 'R'.
bool ParseFirmwareValues(const char* reply, TFirmwareInfo* info);

// A speed letter's reply: accepted when it begins with 'R' and that letter.
bool SpeedAccepted(const char* reply, char letter);

// The box's error text of a refusal: for a reply that begins with 'E', the
// rest of it up to its first character below 0x20 (true, possibly with an
// empty text); false for any other reply.
bool DeviceErrorText(const char* reply, std::string* text);
