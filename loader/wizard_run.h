// The wizard's run: the window program's start (library/window_program.h)
// with TORVIK's strings, title and window.
#pragma once

// The line TORVIK writes when it finds no display.
inline constexpr const char* kNoDisplayLine =
    "torvik: the wizard window needs a display (DISPLAY or WAYLAND_DISPLAY is not set); without "
    "one only the batch modes -add and -merge run\n";

// Runs the wizard and returns LoaderExitCode. argc must outlive the call
// (the application object keeps a reference to it).
int RunWizard(int& argc, char** argv);
