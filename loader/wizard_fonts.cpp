#include "loader/wizard_fonts.h"

#include "loader/main_form.h"

#include <QFont>
#include <QLabel>
#include <initializer_list>

namespace {

QFont SansFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

void ApplyWizardFonts(TMainForm& form) {
    form.setFont(SansFont(kWizardFontPixels, false));
    const QFont step = SansFont(kWizardStepFontPixels, true);
    const Ui_TMainForm& c = form.Controls();
    for (QLabel* label :
         {c.Label3, c.Label4, c.Label5, c.Label6, c.Label7, c.ConfirmLabel, c.StatusLabel}) {
        label->setFont(step);
    }
}
