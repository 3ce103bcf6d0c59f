// Bringing a window of the program in front of the others.
#pragma once

class QWidget;

// Restores a minimised window, raises it and asks the window system to make
// it the active window. True when it is the active window afterwards. Window
// systems activate windows asynchronously and may refuse to take the focus
// from another program, so false is no error: callers do not act on it.
bool ForceForeground(QWidget& window);
