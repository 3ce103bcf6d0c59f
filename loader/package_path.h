// Where the wizard's file dialogs start when no file points elsewhere: the
// folder of the package that "sfxname" names when TORVIK runs from an
// installer package, else the folder of the program itself.
#pragma once

#include <string>

// The package's path from "sfxname" when it is set and not empty, else
// programPath.
std::string PackageOrProgramPath(const std::string& programPath);
