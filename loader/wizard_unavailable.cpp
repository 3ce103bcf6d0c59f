// The wizard of a build without windows (ZOR_WITH_GUI off): only the batch
// modes run.
#include "loader/loader_exit_code.h"
#include "loader/wizard_run.h"
#include "platform/display.h"

#include <cstdio>

int RunWizard(int&, char**) {
    if (!platform::DisplayAvailable()) {
        std::fputs(kNoDisplayLine, stderr);
        return LoaderExitCode;
    }
    std::fputs("torvik: this build has no wizard window; only the batch modes -add and -merge "
               "run\n",
               stderr);
    return LoaderExitCode;
}
