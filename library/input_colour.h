// The field colour of an input control, as the window programs show whether
// the user may change it: the system's colour of a window's input field
// where the control takes input, of a button's face where it does not.
#pragma once

#include <QPalette>
#include <QWidget>

// Gives control's field (its Base role) the system's colour of systemRole
// (Base: a window's input field, Button: a button's face). A drop-down list
// box draws its face with the button role: buttonFaceToo colours that too.
void ColourInput(QWidget& control, QPalette::ColorRole systemRole, bool buttonFaceToo);
