// The automatic description: built from the editors, shown in grey in the
// description edit while the user has given no description of their own.
#include "configurator/description_text.h"
#include "configurator/field_number.h"
#include "configurator/main_form.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace zor {
namespace {

// The grey of the automatic description; a description of the user's own takes the application
// palette's text colour instead.
const QColor kAutomaticColour(128, 128, 128);

} // namespace

// Only the Text role of the edit's palette changes, so switching back gives the application's text
// colour, not some earlier custom colour.
void TMainForm::ColourDescription(bool automatic) {
    QPalette palette = DescriptionEdit->palette();
    palette.setColor(QPalette::Text,
                     automatic ? kAutomaticColour : QApplication::palette().color(QPalette::Text));
    DescriptionEdit->setPalette(palette);
}

void TMainForm::UpdateAutoDescription() {
    TDescriptionValues values;
    values.vehicleTypeIndex = VehicleTypeComboBox->currentIndex();
    values.cylinderCountIndex = CylinderCountComboBox->currentIndex();
    values.firingOrderIndex = FiringOrderComboBox->currentIndex();
    values.restartModeIndex = RestartModeComboBox->currentIndex();
    values.cycleSizeEnabled = IgnitionCycleSizeComboBox->isEnabled();
    values.cycleSize = FieldNumber(*IgnitionCycleSizeComboBox);
    values.minEngineSpeedEnabled = MinEngineSpeedComboBox->isEnabled();
    values.minEngineSpeed = FieldNumber(*MinEngineSpeedComboBox);
    values.flashLampModeIndex = FlashLampModeComboBox->currentIndex();
    values.startSpeed = FieldNumber(*StartComboBox);
    values.stopSpeed = FieldNumber(*StopComboBox);
    values.memoEmpty = Memo->document()->isEmpty();
    const std::string text = BuildAutoDescription(values);
    // An unchanged text returns early, so editing a value that does not reach the description
    // never rewrites the edit or raises its change handler.
    if (text == FAutoDescription) {
        return;
    }
    FAutoDescription = text;
    // A description of the user's own stays in the edit; only the stored automatic text moves on,
    // for the comparison in DescriptionEditChange.
    if (FDescriptionAutomatic) {
        ColourDescription(true);
        DescriptionEdit->setText(platform::ToQString(FAutoDescription));
    }
}

void TMainForm::DescriptionEditChange() {
    SetModified(true);
    const std::string text = platform::FromQString(DescriptionEdit->text());
    // Clearing the edit, or typing exactly the automatic text, hands the edit back to the
    // automatic description and turns it grey.
    FDescriptionAutomatic = text.empty() || text == FAutoDescription;
    if (FDescriptionAutomatic) {
        ColourDescription(true);
        DescriptionEdit->setText(platform::ToQString(FAutoDescription));
    } else {
        ColourDescription(false);
    }
}

} // namespace zor
