/*
 * Reports the primary screen's virtual geometry, the area spanning all screens; without a primary
 * screen, an empty TRect.
 */
#include "library/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

TRect VirtualDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->virtualGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}
