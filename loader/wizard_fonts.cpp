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
    for (QLabel* label : {form.Label3, form.Label4, form.Label5, form.Label6, form.Label7,
                          form.ConfirmLabel, form.StatusLabel}) {
        label->setFont(step);
    }
}
