/*
 * Picks where file dialogs start: the installer package's folder, else the program's own.
 */
#include "loader/package_path.h"

#include "platform/environment.h"

std::string PackageOrProgramPath(const std::string& programPath) {
    const std::optional<std::string> package = platform::EnvironmentValue("sfxname");
    return package && !package->empty() ? *package : programPath;
}
