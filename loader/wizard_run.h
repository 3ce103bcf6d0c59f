// The wizard's run: the application object, TORVIK's strings and title, the
// window, the main loop until the window has closed.
#pragma once

// Whether a window system can be reached: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM is set and not empty.
bool DisplayAvailable();

// Runs the wizard and returns LoaderExitCode. argc must outlive the call
// (the application object keeps a reference to it).
int RunWizard(int& argc, char** argv);
