/*
 * Reads the version text from an INI file whose Id in "Settings" must match kVersionFileId
 * regardless of case, and names the place of such a file for a given program.
 */
#include "configurator/version_file.h"

#include "library/localized_key.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

bool ReadVersionFile(const std::string& path, std::string& versionText) {
    const platform::TIniFile ini(path);
    if (!platform::EqualsNoCase(ini.ReadString("Settings", "Id", ""), kVersionFileId)) {
        return false;
    }
    versionText = ReadLocalizedKey(ini, "Settings", "Version", "");
    return true;
}

std::string VersionFilePath(const std::string& programPath, const std::string& ext) {
    return platform::FileNamedAfterProgram(programPath.c_str(), ext);
}
