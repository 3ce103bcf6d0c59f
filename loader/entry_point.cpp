#include "loader/entry_point.h"

#include "loader/batch_modes.h"
#include "loader/loader_exit_code.h"
#include "loader/wizard_run.h"
#include "platform/child_signal.h"

#include <cstdio>
#include <string>
#include <vector>

int TorvikMain(int argc, char** argv) {
    // Inherited as ignored, SIGCHLD would lose the converter's exit code.
    platform::RestoreDefaultChildSignal();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    ProcessBatchModes(args);
    if (LoaderExitCode != kExitNothingRan) {
        return LoaderExitCode; // a batch mode ran: no window
    }
    if (!DisplayAvailable()) {
        std::fputs("torvik: the wizard window needs a display (DISPLAY or WAYLAND_DISPLAY is not "
                   "set); without one only the batch modes -add and -merge run\n",
                   stderr);
        return LoaderExitCode;
    }
    return RunWizard(argc, argv);
}
