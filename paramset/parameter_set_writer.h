// Writing a parameter record as a parameter-set file: the current identity,
// one section "Settings", the keys in one fixed order, keys that hold the
// readers' default or belong to a flash-lamp function the record does not
// carry left out, numbers as plain decimal integers, speed ratios and Pop
// settings as percent texts.
#pragma once

#include "paramset/kept_content.h"
#include "paramset/parameter_block.h"
#include "platform/ini.h"

#include <string>
#include <string_view>

namespace paramset {

// Writes key into section Settings unless value equals def (exactly).
// False when the INI refused the write.
bool WriteSettingsString(platform::TIniFile& ini, std::string_view key, std::string_view value,
                         std::string_view def);

// Writes the value with "%.8g" (C locale) unless it equals def; keys that
// are always written pass kAlwaysWrite.
inline constexpr double kAlwaysWrite = -1e99;
bool WriteSettingsFloat(platform::TIniFile& ini, std::string_view key, double value, double def);

// Writes the record's keys in their order; false at the first write that fails.
bool WriteParameterSet(const ParameterBlock& block, platform::TIniFile& ini);

// Writes the record as the whole new content of path, complete or not at
// all: the file is replaced through a temporary file and rename only when
// every key was written, so a failure leaves an existing file as it was.
bool WriteParameterFile(const ParameterBlock& block, const std::string& path);

// WriteParameterFile with what the set's file carried beyond the record
// (kept, see paramset/kept_content.h) put back as it stood: its leading
// lines before section Settings, its lines of that section after the
// record's keys, its other sections after that section.
bool WriteParameterFile(const ParameterBlock& block, const std::string& path,
                        const KeptContent& kept);

} // namespace paramset
