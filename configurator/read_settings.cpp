// Reading the settings a box reports: "Read settings from ZOR box" opens the
// read dialog over the window and, after OK, shows the box's set in the
// editor as a new, modified set.
#include "configurator/main_form.h"
#include "configurator/port_choice.h"
#include "configurator/read_form.h"
#include "forms/zor_strings.h"
#include "library/combo_search.h"
#include "library/error_box.h"
#include "paramset/settings_message.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QToolButton>

namespace zor {

void TMainForm::NewCOMClick() {
    ReadToolButton->setDown(true);
    ReadToolButton->setDown(false);
    // The port must be there and free before anything else is asked.
    const std::string port = SelectedComboItem(*PortComboBox);
    if (!TryPort(port)) {
        return;
    }
    const TSaveQuestion question(*this);
    if (!question.Agreed()) {
        return;
    }

    TReadForm form(this, PortComboBox);
    const QRect main = frameGeometry();
    form.move(main.left() + main.width() / 2 - form.width() / 2,
              main.top() + main.height() / 2 - form.height() / 2);
    form.SetPortName(port);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    paramset::ParameterBlock block;
    const std::string comment = form.Slot(mkC);
    if (!paramset::ParseSettingsMessage(block, comment.empty() ? comment : comment.substr(1),
                                        form.Slot(mkS))) {
        ShowError(platform::LoadStr(forms::zsInvalidConfiguration), "");
        return;
    }
    NewClick();
    if (!BlockToEditors(block)) {
        ShowError(platform::LoadStr(forms::zsInvalidConfiguration), "");
        return;
    }
    SetModified(true);
    SelectLowestLevel();
}

} // namespace zor
