// Reading a parameter set (the INI text form of one parameter record) from a
// file on disk, a list of lines or an INI text into a ParameterSet.
//
// The reader rounds every number half away from zero, clamps it to its field
// (bytes 0..255, words 0..65535), stores times as the low 16 bits of their
// whole number, reads older key names where the current ones are missing, and
// fills the defaults of the file format. No text is an error by itself.
#pragma once

#include "paramset/kept_content.h"
#include "paramset/parameter_block.h"
#include "paramset/parameter_set_identity.h"
#include "platform/ini.h"

#include <string>
#include <string_view>
#include <vector>

namespace paramset {

// The text of key in section Settings, or def when the key is missing.
std::string ReadSettingsString(const platform::TIniFile& ini, std::string_view key,
                               std::string_view def);

// The number of key in section Settings as strtod reads it (not rounded);
// def when the key is missing or its value is empty.
double ReadSettingsFloat(const platform::TIniFile& ini, std::string_view key, double def);

// True when the INI carries the current or the older identity of a parameter set.
bool IsParameterSet(const platform::TIniFile& ini);

// Reads one parameter set. False without any change to set when the identity
// does not match. Otherwise the record is filled completely and the result
// says whether it is usable (see IsUsable).
bool ReadParameterSet(ParameterSet& set, const platform::TIniFile& ini);

// ReadParameterSet on a file; a missing Comment key makes the file's name
// (without folder and last extension) the comment.
bool ReadParameterFile(ParameterSet& set, const std::string& path);

// ReadParameterFile, and what the file carries beyond the set into kept
// whenever the set was read (kept stays as it was when the identity does not
// match), from the same reading of the file.
bool ReadParameterFile(ParameterSet& set, const std::string& path, KeptContent& kept);

// ReadParameterSet on lines held in memory (in-memory INI rules).
bool ReadParameterStrings(ParameterSet& set, const std::vector<std::string>& lines);

// ReadParameterStrings on the lines of text (ends: CR LF, LF or CR; the text
// ends at its first NUL).
bool ReadParameterText(ParameterSet& set, std::string_view text);

} // namespace paramset
