// The settings that the wizard starts from, each source over the one before:
// the defaults, the configuration files beside the program (".cfg", then
// ".ini"), the process arguments and then "sfxcmd".
#pragma once

#include "loader/loader_settings.h"

#include <string>
#include <vector>

// settings: the wizard's record (FItem and the message texts keep what the
// window gave them). argv: the process arguments, the program's entry first,
// after the GUI toolkit has taken out its own options. programPath: the
// program's full path (platform::ProgramPath(argv[0])).
void ReadStartSettings(TLoaderSettings& settings, const std::vector<std::string>& argv,
                       const std::string& programPath);
