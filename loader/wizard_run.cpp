/*
 * Hands RunWindowProgram TORVIK's string table, caption number, no-display line, a lambda reading
 * LoaderExitCode, and TorvikPicture to paint the icon.
 */
#include "loader/wizard_run.h"

#include "forms/torvik_strings.h"
#include "library/window_program.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "loader/torvik_picture.h"

int RunWizard(int& argc, char** argv) {
    return RunWindowProgram<TMainForm>(argc, argv,
                                       {&forms::TorvikStrings(), forms::tsCaption, kNoDisplayLine,
                                        [] { return LoaderExitCode; }, TorvikPicture});
}
