// The editors' change handlers and the silent corrections of the numeric
// fields when the user leaves them (or presses Enter in them).
#include "configurator/field_number.h"
#include "configurator/field_validation.h"
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "library/input_colour.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <initializer_list>

namespace zor {
namespace {

// The second flash lamp item that shows the two speed fields; unlike kGsfLampItem, its speeds
// follow the rules of every other lamp item.
constexpr int kRbdLampItem = 2;
// The item of the cycle-size and minimum-speed lists that shows the
// standard value as "720 (standard)", "1800 (standard)".
constexpr int kStandardItem = 1;

// Shows the standard value through its list item, else the number.
void ShowNumberOrItem(QComboBox& box, int value, int standard) {
    // The change handlers listen to activated and textEdited only, so showing the value here never
    // marks the set modified.
    if (value == standard) {
        // Passing through -1 makes the standard item a fresh choice, so its text replaces what the
        // user typed even when that item was already current.
        box.setCurrentIndex(-1);
        box.setCurrentIndex(kStandardItem);
    } else {
        // Any other value is written as plain digits, e.g. 900 shows "900".
        SetFieldNumber(box, value);
    }
}

// Empties and refills a speed field's list; the text stays as typed. A list
// that holds these items already is left as it is.
void RefillList(QComboBox& box, std::initializer_list<const char*> items) {
    // A list is the same only when it has as many items and each text matches in order.
    bool same = box.count() == static_cast<int>(items.size());
    int i = 0;
    for (const char* item : items) {
        // When the counts differ, the && stops itemText from being asked for indices past the
        // list's end.
        same = same && box.itemText(i++) == QLatin1String(item);
    }
    if (same) {
        return;
    }
    // clear() empties the edit text as well, so the typed text is kept to be put back.
    const QString text = box.currentText();
    box.clear();
    for (const char* item : items) {
        box.addItem(QString::fromLatin1(item));
    }
    // Adding to an empty list makes its first item current, which would show "0" over a typed
    // "12000"; going back to -1 and restoring the text keeps the number as typed.
    box.setCurrentIndex(-1);
    box.setEditText(text);
}

} // namespace

// Lists react only to a user's choice, editable fields also to each keystroke; the correctors
// below write with setEditText and setCurrentIndex, which fire neither signal, so they do not call
// these handlers back.
void TMainForm::ConnectEditors() {
    const auto list = [this](QComboBox* box, void (TMainForm::*handler)()) {
        connect(box, &QComboBox::activated, this, handler);
    };
    // An editable field changes by typing and by choosing an item of its
    // list.
    const auto field = [this](QComboBox* box, void (TMainForm::*handler)()) {
        // A number is taken as typed: completing "1000" to the list's
        // "10000" would change it behind the user's back.
        box->setCompleter(nullptr);
        connect(box, &QComboBox::activated, this, handler);
        // Every keystroke marks the set modified and refreshes the description.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    };
    list(VehicleTypeComboBox, &TMainForm::VehicleTypeComboBoxChange);
    list(CylinderCountComboBox, &TMainForm::CylinderCountComboBoxChange);
    list(FiringOrderComboBox, &TMainForm::FiringOrderComboBoxChange);
    list(FlashLampModeComboBox, &TMainForm::FlashLampModeComboBoxChange);
    list(RestartModeComboBox, &TMainForm::RestartModeComboBoxChange);
    field(StartComboBox, &TMainForm::StartComboBoxChange);
    field(StopComboBox, &TMainForm::StopComboBoxChange);
    field(IgnitionCycleSizeComboBox, &TMainForm::IgnitionCycleSizeComboBoxChange);
    field(MinEngineSpeedComboBox, &TMainForm::MinEngineSpeedComboBoxChange);
    // textChanged also fires when code sets the text, not only on typing.
    connect(Memo, &QPlainTextEdit::textChanged, this, &TMainForm::MemoChange);
    connect(DescriptionEdit, &QLineEdit::textChanged, this, &TMainForm::DescriptionEditChange);
}

void TMainForm::EnableEditor(QComboBox* box, bool enabled) {
    box->setEnabled(enabled);
    // An enabled field gets the Base background, a disabled one the Button background.
    ColourInput(*box, enabled ? QPalette::Base : QPalette::Button, true);
}

void TMainForm::VehicleTypeComboBoxChange() {
    SetModified(true);
    UpdateAutoDescription();
}

void TMainForm::FiringOrderComboBoxChange() {
    SetModified(true);
    UpdateAutoDescription();
}

void TMainForm::StartComboBoxChange() {
    SetModified(true);
    UpdateAutoDescription();
}

void TMainForm::StopComboBoxChange() {
    SetModified(true);
    UpdateAutoDescription();
}

// Restart mode, cycle size, minimum speed and memo feed TLevelValues, so these handlers also
// refresh which detail levels may be chosen.
void TMainForm::RestartModeComboBoxChange() {
    SetModified(true);
    UpdateLevelCommands();
    UpdateAutoDescription();
}

void TMainForm::IgnitionCycleSizeComboBoxChange() {
    SetModified(true);
    UpdateLevelCommands();
    UpdateAutoDescription();
}

void TMainForm::MinEngineSpeedComboBoxChange() {
    SetModified(true);
    UpdateLevelCommands();
    UpdateAutoDescription();
}

void TMainForm::MemoChange() {
    SetModified(true);
    UpdateLevelCommands();
    UpdateAutoDescription();
}

void TMainForm::CylinderCountComboBoxChange() {
    SetModified(true);
    // Two to four cylinders (or none chosen) may fire unevenly; a single
    // cylinder, six and eight always fire evenly.
    const int item = CylinderCountComboBox->currentIndex();
    if (item < 0 || (item >= 1 && item <= 3)) {
        EnableEditor(FiringOrderComboBox, true);
    } else {
        // setCurrentIndex fires no activated signal, so FiringOrderComboBoxChange does not run;
        // the description is refreshed below.
        FiringOrderComboBox->setCurrentIndex(0);
        EnableEditor(FiringOrderComboBox, false);
    }
    UpdateAutoDescription();
}

// GSF lists offer 0 because a GSF speed of 0 stays unused; any other lamp item would have 0 raised
// to 1000, so its lists leave it out.
void TMainForm::SetLampLists(int lampItem) {
    if (lampItem == kGsfLampItem) {
        RefillList(*StartComboBox, {"0", "10000"});
        RefillList(*StopComboBox, {"0", "10500"});
    } else {
        RefillList(*StartComboBox, {"10000"});
        RefillList(*StopComboBox, {"10500"});
    }
    const bool gsf = lampItem == kGsfLampItem;
    StartLabel->setText(platform::ToQString(
        platform::LoadStr(gsf ? forms::zsGsfEngineSpeed : forms::zsStartEngineSpeed)));
    StopLabel->setText(platform::ToQString(
        platform::LoadStr(gsf ? forms::zsRlfEngineSpeed : forms::zsEndEngineSpeed)));
}

void TMainForm::FlashLampModeComboBoxChange() {
    SetModified(true);
    const int item = FlashLampModeComboBox->currentIndex();
    // Only items 1 and 2 use engine speeds; the labels are emptied rather than hidden for the
    // others.
    const bool speeds = item == kGsfLampItem || item == kRbdLampItem;
    for (QWidget* control :
         {static_cast<QWidget*>(StartComboBox), static_cast<QWidget*>(StopComboBox),
          static_cast<QWidget*>(StartUnit), static_cast<QWidget*>(StopUnit)}) {
        control->setVisible(speeds);
    }
    if (speeds) {
        SetLampLists(item);
        // The fields are corrected under the new item's rules, start first and then stop against
        // it: going from GSF with 0 and 10500 to item 2, the start becomes 1000 and the stop stays
        // 10500.
        StartComboBoxExit();
        StopComboBoxExit();
    } else {
        StartLabel->clear();
        StopLabel->clear();
    }
    UpdateAutoDescription();
}

void TMainForm::StartComboBoxExit() {
    const TSpeedPair typed{FieldNumber(*StartComboBox), FieldNumber(*StopComboBox)};
    // The start is rewritten as plain digits even when no correction follows, e.g. " +1200x" shows
    // "1200"; that alone does not refresh the description.
    SetFieldNumber(*StartComboBox, typed.start);
    const TSpeedPair corrected = CorrectStartSpeed(FlashLampModeComboBox->currentIndex(), typed);
    if (corrected == typed) {
        return;
    }
    SetFieldNumber(*StartComboBox, corrected.start);
    // With GSF, start 12000 and stop 10500 give stop 12001, so the stop field changes too.
    if (corrected.stop != typed.stop) {
        SetFieldNumber(*StopComboBox, corrected.stop);
    }
    UpdateAutoDescription();
}

void TMainForm::StopComboBoxExit() {
    const TSpeedPair typed{FieldNumber(*StartComboBox), FieldNumber(*StopComboBox)};
    SetFieldNumber(*StopComboBox, typed.stop);
    const TSpeedPair corrected = CorrectStopSpeed(FlashLampModeComboBox->currentIndex(), typed);
    if (corrected == typed) {
        return;
    }
    SetFieldNumber(*StopComboBox, corrected.stop);
    // With GSF, start 12000 and stop 11000 give start 10999; two zeros give stop 1000 and leave
    // the start field alone.
    if (corrected.start != typed.start) {
        SetFieldNumber(*StartComboBox, corrected.start);
    }
    UpdateAutoDescription();
}

void TMainForm::IgnitionCycleSizeComboBoxExit() {
    const int typed = FieldNumber(*IgnitionCycleSizeComboBox);
    // -5 becomes 720 and shows as the standard item; 70000 becomes 65535.
    const int value = CorrectCycleSize(typed);
    ShowNumberOrItem(*IgnitionCycleSizeComboBox, value, kStandardCycleSize);
    // The check compares numbers, not text, so a typed "720" shows the standard item without
    // refreshing the description.
    if (value != typed) {
        UpdateAutoDescription();
    }
}

void TMainForm::MinEngineSpeedComboBoxExit() {
    const int typed = FieldNumber(*MinEngineSpeedComboBox);
    // 0 stays 0, 300 becomes 500, and 1800 shows as the standard item.
    const int value = CorrectMinEngineSpeed(typed);
    ShowNumberOrItem(*MinEngineSpeedComboBox, value, kStandardMinEngineSpeed);
    if (value != typed) {
        UpdateAutoDescription();
    }
}

// Picks the corrector by widget identity; a null or any other widget does nothing.
void TMainForm::RunExitValidator(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    if (control == StartComboBox) {
        StartComboBoxExit();
    } else if (control == StopComboBox) {
        StopComboBoxExit();
    } else if (control == IgnitionCycleSizeComboBox) {
        IgnitionCycleSizeComboBoxExit();
    } else if (control == MinEngineSpeedComboBox) {
        MinEngineSpeedComboBoxExit();
    } else if (control == Memo) {
        MemoExit();
    }
}

// Runs the corrector of the field that still holds focus, so a command such as Save reads
// corrected values even though the field was never left; only the first focused one of the listed
// controls is handled.
void TMainForm::CommitFocusedEditor() {
    for (QWidget* control :
         {static_cast<QWidget*>(StartComboBox), static_cast<QWidget*>(StopComboBox),
          static_cast<QWidget*>(IgnitionCycleSizeComboBox),
          static_cast<QWidget*>(MinEngineSpeedComboBox), static_cast<QWidget*>(Memo)}) {
        if (HasFocus(control)) {
            RunExitValidator(control);
            return;
        }
    }
}

} // namespace zor
