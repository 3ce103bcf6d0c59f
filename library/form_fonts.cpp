/*
 * The style hint lets Qt pick another sans family when "Sans Serif" is missing.
 */
#include "library/form_fonts.h"

#include <QString>

QFont FormSansFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
