/*
 * Sets the sans font on the whole form first, then gives the seven step labels the bold step font,
 * which they keep over the form's.
 */
#include "loader/wizard_fonts.h"

#include "loader/main_form.h"

#include <QFont>
#include <QLabel>
#include <initializer_list>

void ApplyWizardFonts(TMainForm& form) {
    form.setFont(FormSansFont(kWizardFontPixels));
    const QFont step = FormSansFont(kWizardStepFontPixels, true);
    for (QLabel* label : {form.Label3, form.Label4, form.Label5, form.Label6, form.Label7,
                          form.ConfirmLabel, form.StatusLabel}) {
        label->setFont(step);
    }
}
