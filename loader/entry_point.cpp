/*
 * Collects the arguments after the program name and runs the batch modes; the wizard starts only
 * while the exit code still says nothing ran.
 */
#include "loader/entry_point.h"

#include "loader/batch_modes.h"
#include "loader/loader_exit_code.h"
#include "loader/wizard_run.h"

#include <string>
#include <vector>

int TorvikMain(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    ProcessBatchModes(args);
    if (LoaderExitCode != kExitNothingRan) {
        return LoaderExitCode; // a batch mode ran: no window
    }
    return RunWizard(argc, argv);
}
