/*
 * Copies one colour from the application's active palette into the control's own palette, leaving
 * its other roles and other controls as they were.
 */
#include "library/input_colour.h"

#include <QColor>
#include <QGuiApplication>

void ColourInput(QWidget& control, QPalette::ColorRole systemRole, bool buttonFaceToo) {
    const QColor colour = QGuiApplication::palette().color(QPalette::Active, systemRole);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, colour);
    if (buttonFaceToo) {
        palette.setColor(QPalette::Button, colour);
    }
    control.setPalette(palette);
}
