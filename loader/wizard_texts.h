// The texts the wizard puts together: the instruction lines of page
// "Start", the caption when a parameter set is named, what page "Info" says
// about the box and the file, and the result of a programming run.
#pragma once

#include "library/bootloader_file.h"
#include "library/device_info.h"

#include <array>
#include <cstdint>
#include <string>

// The numbers of the three instruction lines of page "Start" for the inputs
// the user may change (tsFixedLine3 is not in the table: an empty line).
std::array<int, 3> InstructionLineIds(bool portSelectable, bool fileSelectable);

// captionCfg with its first "*" replaced by the name part of cfgFile.
std::string ParameterSetCaption(const std::string& captionCfg, const std::string& cfgFile);

// The box's serial number as a signed decimal number (all bits set: "-1").
std::string SerialNumberText(std::uint32_t serialNumber);

// "<name> V<V1>.<V2>.<V3>.<B>".
std::string FirmwareText(const TFirmwareInfo& firmware);

// The firmware in the box: empty when the box reports none (D is 0).
std::string DeviceFirmwareText(const TFirmwareInfo& firmware);

// The data section of a file: its title, and "(<time>)" after it when the
// section carries a time stamp; empty without a data section.
std::string DataSetText(const TBootloaderFile& file);

// The longest result text of a programming run, in characters.
inline constexpr std::size_t kMaxStatusLength = 199;

// The failure text with the box's error text in place of the format's first
// "%s" (the format is never read as a printf format). When the whole would
// be longer than kMaxStatusLength, the box's text is shortened to fit; the
// configured format itself is never cut. Texts are single-byte characters,
// so no character is ever split.
std::string DeviceErrorStatus(const std::string& format, const std::string& deviceText);
