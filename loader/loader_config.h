// The loader configuration files (torvik.cfg, torvik.ini and any file named
// on the command line): INI files whose section "Settings", or
// "AlternativeSettings<n>" for option -a<n>, sets the wizard up. They are only
// read, never written.
#pragma once

#include "loader/loader_settings.h"

#include <string>
#include <string_view>

// The value of key "Id" that marks a section as a loader configuration
// (compared without regard to case).
inline constexpr std::string_view kLoaderConfigId = "{7C874E1A-30E1-44b3-9837-C3DFCEDC465E}";

// "Settings" for 0, else "AlternativeSettings" followed by the number.
std::string LoaderConfigSection(std::int32_t alternativeSettings);

// Applies the file at path on top of settings: the section chosen by
// settings.FAlternativeSettings, when its "Id" is kLoaderConfigId, key by key
// with the rule of each key (see loader_config.cpp). True when the section
// was applied; false, with settings unchanged, for a missing file, anything
// that is no regular file (never opened), or a section without the right Id.
bool ReadLoaderConfig(TLoaderSettings& settings, const std::string& path);

// The path that a value of the configuration file at iniPath names. "\" in
// the value becomes "/". A value beginning with "/" is absolute and stays; a
// value beginning with "." is taken from the current folder; a value with a
// drive ("C:\fw\a.bin") stays as it is after the slash turn (it names no file
// here, and is not made to name one next to the configuration); any other
// value is taken from the folder of iniPath.
std::string ResolveConfigPath(std::string value, const std::string& iniPath);

// True when the file at path counts as a parameter-set file under
// settings.FCfgId, FCfgIdSection and FCfgIdKey: the value of that key (an
// empty name meaning "Id") in that section (empty meaning "Id") equals FCfgId
// without regard to case, or, with FCfgId empty, is not empty. Anything that
// is no regular file is refused without being opened.
bool IsConfigFile(const TLoaderSettings& settings, const std::string& path);

// The configuration file of the program at programPath with extension ext
// (".cfg" or ".ini"): beside the program under the program's own name
// ("/opt/zor/torvik.bin" gives "/opt/zor/torvik.cfg"); when no file is there
// and the program was started through a symbolic link, the one beside the
// real program under the real program's name.
std::string LoaderConfigPath(const std::string& programPath, const std::string& ext);
