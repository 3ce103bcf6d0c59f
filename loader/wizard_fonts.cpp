#include "loader/wizard_fonts.h"

#include "loader/main_form.h"

#include <QFont>
#include <QLabel>
#include <initializer_list>

void ApplyWizardFonts(TMainForm& form) {
    form.setFont(FormSansFont(kWizardFontPixels));
    const QFont step = FormSansFont(kWizardStepFontPixels, true);
    const Ui_TMainForm& c = form.Controls();
    for (QLabel* label :
         {c.Label3, c.Label4, c.Label5, c.Label6, c.Label7, c.ConfirmLabel, c.StatusLabel}) {
        label->setFont(step);
    }
}
