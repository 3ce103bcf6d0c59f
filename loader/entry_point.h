// TORVIK's entry point: the batch modes run first, before anything of the
// window exists; only when no batch mode ran does the wizard start.
#pragma once

// Returns the process's exit code (LoaderExitCode).
int TorvikMain(int argc, char** argv);
