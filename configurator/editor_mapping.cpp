// The editors and the parameter record: the editors' values read into a
// record, a record shown in the editors, and the memo's lines that move into
// the editors when the memo is left.
#include "configurator/field_number.h"
#include "configurator/main_form.h"
#include "paramset/app_settings.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zor {
namespace {

// The speeds the record gets while the editors do not show the lamp mode.
constexpr int kHiddenStartSpeed = 10000;
// These speeds are written whenever the lamp-mode list is disabled, so the record gets a start and
// a stop speed in every case.
constexpr int kHiddenStopSpeed = 10500;

// A drop-down list's item, -1 while it is disabled (its value stands in the
// memo) or shows none.
int ListItem(const QComboBox& box) {
    return box.isEnabled() ? box.currentIndex() : -1;
}

// The memo's lines, each ended by CR LF as the parameter-set format writes
// them.
std::string MemoLines(const QPlainTextEdit& memo) {
    const std::string text = platform::FromQString(memo.toPlainText());
    std::string lines;
    // The reserve allows one extra character for every eight; the string grows beyond it when the
    // memo has more line breaks.
    lines.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            lines += "\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

// Undoes MemoLines: each CR directly followed by LF is dropped and the LF kept, so "a\r\nb"
// becomes "a\nb"; a CR on its own stays.
QString MemoText(const std::string& lines) {
    std::string text;
    text.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') {
            continue;
        }
        text += lines[i];
    }
    return platform::ToQString(text);
}

} // namespace

bool TMainForm::EditorsToBlock(paramset::ParameterBlock& block) {
    paramset::TAppSettings settings;
    // An automatic description is stored as empty, so the block keeps no copy of the generated
    // text and BlockToEditors builds it again.
    settings.Description =
        FDescriptionAutomatic ? std::string() : platform::FromQString(DescriptionEdit->text());
    settings.VehicleTypeIndex = ListItem(*VehicleTypeComboBox);
    // A disabled list leaves the settings' default; the cylinder count and the firing order are
    // both taken only while the cylinder list is enabled.
    if (CylinderCountComboBox->isEnabled()) {
        settings.CylinderCountIndex = CylinderCountComboBox->currentIndex();
        settings.FiringOrderIndex = FiringOrderComboBox->currentIndex();
    }
    if (FlashLampModeComboBox->isEnabled()) {
        settings.FlashLampModeIndex = FlashLampModeComboBox->currentIndex();
        settings.StartSpeed = FieldNumber(*StartComboBox);
        settings.StopSpeed = FieldNumber(*StopComboBox);
    } else {
        settings.StartSpeed = kHiddenStartSpeed;
        settings.StopSpeed = kHiddenStopSpeed;
    }
    settings.RestartModeIndex = ListItem(*RestartModeComboBox);
    if (IgnitionCycleSizeComboBox->isEnabled()) {
        settings.CycleSize = FieldNumber(*IgnitionCycleSizeComboBox);
    }
    if (MinEngineSpeedComboBox->isEnabled()) {
        settings.MinSpeed = FieldNumber(*MinEngineSpeedComboBox);
    }
    settings.ExpertLines = MemoLines(*Memo);
    // The conversion works on a set that holds a copy of the block, and the result is copied back
    // even when AppSettingsToBlock reports it unusable.
    paramset::ParameterSet set;
    set.Block = block;
    const bool usable = paramset::AppSettingsToBlock(set, settings);
    block = set.Block;
    return usable;
}

bool TMainForm::BlockToEditors(const paramset::ParameterBlock& block) {
    paramset::TAppSettings settings;
    if (!paramset::BlockToAppSettings(block, settings)) {
        return false;
    }
    // FLoading stays true while the editors are filled and is cleared only after the description
    // has been settled.
    FLoading = true;
    EnableEditor(VehicleTypeComboBox, settings.VehicleTypeIndex >= 0);
    VehicleTypeComboBox->setCurrentIndex(settings.VehicleTypeIndex);
    EnableEditor(CylinderCountComboBox, settings.CylinderCountIndex >= 0);
    CylinderCountComboBox->setCurrentIndex(settings.CylinderCountIndex);
    CylinderCountComboBoxChange();
    EnableEditor(FiringOrderComboBox, settings.FiringOrderIndex >= 0);
    FiringOrderComboBox->setCurrentIndex(settings.FiringOrderIndex);
    // Speeds are written only when the record has a lamp mode; otherwise the list is disabled and
    // the speed lists keep their text.
    if (settings.FlashLampModeIndex >= 0) {
        EnableEditor(FlashLampModeComboBox, true);
        StartComboBox->setEditText(QString::number(settings.StartSpeed));
        StopComboBox->setEditText(QString::number(settings.StopSpeed));
    } else {
        EnableEditor(FlashLampModeComboBox, false);
    }
    FlashLampModeComboBox->setCurrentIndex(settings.FlashLampModeIndex);
    FlashLampModeComboBoxChange();
    EnableEditor(RestartModeComboBox, settings.RestartModeIndex >= 0);
    RestartModeComboBox->setCurrentIndex(settings.RestartModeIndex);
    // A negative value means the field is not in the record, so the field is disabled and its text
    // cleared.
    const auto number = [this](QComboBox* box, int value) {
        EnableEditor(box, value >= 0);
        box->setEditText(value >= 0 ? QString::number(value) : QString());
    };
    number(IgnitionCycleSizeComboBox, settings.CycleSize);
    number(MinEngineSpeedComboBox, settings.MinSpeed);
    Memo->setPlainText(MemoText(settings.ExpertLines));
    // These handlers run again once every editor and the memo are filled, but only for editors
    // that are enabled.
    if (CylinderCountComboBox->isEnabled()) {
        CylinderCountComboBoxChange();
    }
    if (FlashLampModeComboBox->isEnabled()) {
        FlashLampModeComboBoxChange();
    }
    if (IgnitionCycleSizeComboBox->isEnabled()) {
        IgnitionCycleSizeComboBoxExit();
    }
    if (MinEngineSpeedComboBox->isEnabled()) {
        MinEngineSpeedComboBoxExit();
    }
    UpdateLevelCommands();
    UpdateAutoDescription();
    const std::string description = paramset::CommentText(block);
    // A comment equal to the generated text counts as automatic, as it does in
    // DescriptionEditChange.
    if (description.empty() || description == FAutoDescription) {
        DescriptionEdit->setText(platform::ToQString(FAutoDescription));
        FDescriptionAutomatic = true;
    } else {
        DescriptionEdit->setText(platform::ToQString(description));
        FDescriptionAutomatic = false;
    }
    // Setting the text it had raises no change event: the colour follows here.
    ColourDescription(FDescriptionAutomatic);
    FLoading = false;
    return true;
}

// Passes the editors through a freshly initialised block and back, so memo lines that become field
// values show up in their editors; when the editors give no usable block, the editors stay as they
// are.
void TMainForm::MemoExit() {
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    if (EditorsToBlock(block)) {
        BlockToEditors(block);
    }
}

} // namespace zor
