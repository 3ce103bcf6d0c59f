/*
 * Defines the process-wide exit code, starting at kExitNothingRan.
 */
#include "loader/loader_exit_code.h"

int LoaderExitCode = kExitNothingRan;
