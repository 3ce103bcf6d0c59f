// The font of the window programs' forms: the platform's sans font at a
// size in pixels, so that every caption keeps the room the forms give it
// whatever the desktop's font settings.
#pragma once

#include <QFont>

// The size of the forms' ordinary text.
inline constexpr int kFormFontPixels = 11;

// The sans font at pixels, bold or not.
QFont FormSansFont(int pixels = kFormFontPixels, bool bold = false);
