// The detail levels: the level commands, which of them are enabled, the
// window's height at each level and the tool bar's switch.
#include "configurator/field_number.h"
#include "configurator/main_form.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <initializer_list>

namespace zor {

void TMainForm::NoviceClick() {
    TakeLevel(TDetailLevel::Novice);
}

void TMainForm::AdvancedClick() {
    TakeLevel(TDetailLevel::Advanced);
}

void TMainForm::ExpertClick() {
    TakeLevel(TDetailLevel::Expert);
}

TLevelValues TMainForm::CurrentLevelValues() const {
    TLevelValues values;
    values.restartModeIndex = RestartModeComboBox->currentIndex();
    values.cycleSize = FieldNumber(*IgnitionCycleSizeComboBox);
    values.minEngineSpeed = FieldNumber(*MinEngineSpeedComboBox);
    values.memoEmpty = Memo->document()->isEmpty();
    return values;
}

void TMainForm::TakeLevel(TDetailLevel level) {
    const TDetailLevel shown = ShownLevel();
    // LevelCanShow decides from the restart mode, cycle size, minimum speed and memo whether the
    // current values fit the level; a refused level leaves the window as it was.
    if (!LevelCanShow(level, CurrentLevelValues())) {
        // The action group has checked the refused command already.
        CheckLevel(shown);
        return;
    }
    // The focus leaves a control that the level hides (its exit event runs).
    if (!ShowsExtendedPanel(level) &&
        (HasFocus(Memo) || HasFocus(RestartModeComboBox) || HasFocus(IgnitionCycleSizeComboBox) ||
         HasFocus(MinEngineSpeedComboBox))) {
        DescriptionEdit->setFocus(Qt::OtherFocusReason);
    } else if (!ShowsExpertPanel(level) && HasFocus(Memo)) {
        DescriptionEdit->setFocus(Qt::OtherFocusReason);
    }
    // The height comes from the measured full height and the two panel steps and is then fixed, so
    // the window cannot be resized by hand.
    setFixedHeight(LevelHeight(level, FFullHeight, FExtendedStep, FExpertStep));
    ExtendedPanel->setVisible(ShowsExtendedPanel(level));
    ExpertPanel->setVisible(ShowsExpertPanel(level));
    CheckLevel(level);
}

// All three commands are set, so exactly one stays checked, also when the action group's own
// choice has to be undone.
void TMainForm::CheckLevel(TDetailLevel level) {
    Novice->setChecked(level == TDetailLevel::Novice);
    Advanced->setChecked(level == TDetailLevel::Advanced);
    Expert->setChecked(level == TDetailLevel::Expert);
}

void TMainForm::UpdateLevelCommands() {
    // The three flags are for Novice, Advanced and Expert, in that order.
    const std::array<bool, 3> enabled = EnabledLevelCommands(CurrentLevelValues());
    Novice->setEnabled(enabled[0]);
    Advanced->setEnabled(enabled[1]);
    Expert->setEnabled(enabled[2]);
}

// Taking the levels from Expert downward ends on the lowest level the current values allow,
// because each refused level keeps the one shown before it.
void TMainForm::SelectLowestLevel() {
    ExpertClick();
    AdvancedClick();
    NoviceClick();
    if (VehicleTypeComboBox->isEnabled()) {
        VehicleTypeComboBox->setFocus(Qt::OtherFocusReason);
    } else {
        DescriptionEdit->setFocus(Qt::OtherFocusReason);
    }
}

void TMainForm::ToolbarMenuItemClick() {
    // The tool bar's height is added to or taken from both the window and FFullHeight, so
    // LevelHeight keeps counting it at every level.
    const int step = ToolBar->height();
    if (ToolbarMenuItem->isChecked()) {
        ToolBar->show();
        FFullHeight += step;
        setFixedHeight(height() + step);
        MainPanel->setFrameShape(QFrame::Panel);
    } else {
        ToolBar->hide();
        FFullHeight -= step;
        setFixedHeight(height() - step);
        MainPanel->setFrameShape(QFrame::NoFrame);
    }
}

// The window's current height becomes the full height, and the distance between the tops of the
// two panels becomes both the extended and the expert step.
void TMainForm::MeasureLevelHeights() {
    FFullHeight = height();
    FExtendedStep = ExpertPanel->y() - ExtendedPanel->y();
    FExpertStep = FExtendedStep;
}

} // namespace zor
