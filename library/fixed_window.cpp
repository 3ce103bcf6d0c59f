/*
 * Replaces the window's flags; CustomizeWindowHint drops default decorations, so only the listed
 * hints, without maximise, appear.
 */
#include "library/fixed_window.h"

#include <QWidget>

void SetFixedWindowFrame(QWidget& window) {
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
}
