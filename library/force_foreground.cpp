#include "library/force_foreground.h"

#include <QApplication>
#include <QWidget>

bool ForceForeground(QWidget& window) {
    if (window.isMinimized()) {
        // Back to the state before minimising (normal or maximised).
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
    }
    if (window.isActiveWindow()) {
        return true;
    }
    // The window system's foreground lock cannot be lowered from a program
    // here; raising and activating is all a window can ask for.
    window.raise();
    window.activateWindow();
    return window.isActiveWindow();
}
