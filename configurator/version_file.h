// ZOR's version text: not compiled in, but read at start-up from a version
// file that the package puts beside the program (zor.cfg, then zor.ini),
// an INI file whose section "Settings" carries ZOR's Id and the Version.
#pragma once

#include <string>
#include <string_view>

// The Id a version file must carry (compared without regard to case).
inline constexpr std::string_view kVersionFileId = "{22F3D7BB-9918-43da-9070-D7188B69BCED}";

// Reads the file at path. True when it carries the right Id; versionText
// then holds its Version (the empty text when it has none). Otherwise, also
// for a missing file, versionText stays as it was.
bool ReadVersionFile(const std::string& path, std::string& versionText);

// The version file of the program at programPath with the extension ext
// (".cfg" or ".ini"): beside the program as it was invoked, under the name
// it was invoked by, or beside its real path under the real program's name
// when it is missing there.
std::string VersionFilePath(const std::string& programPath, const std::string& ext);
