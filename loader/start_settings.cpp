/*
 * Fills the settings from the defaults, then the .cfg and .ini files beside the program, then the
 * process arguments, each reading over what came before.
 */
#include "loader/start_settings.h"

#include "loader/command_line.h"
#include "loader/loader_config.h"
#include "loader/loader_defaults.h"

void ReadStartSettings(TLoaderSettings& settings, const std::vector<std::string>& argv,
                       const std::string& programPath) {
    SetLoaderDefaults(settings);
    ReadLoaderConfig(settings, LoaderConfigPath(programPath, ".cfg"));
    ReadLoaderConfig(settings, LoaderConfigPath(programPath, ".ini"));
    CollectProcessArguments(settings, argv, programPath);
}
