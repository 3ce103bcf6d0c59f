// Programming a box through TORVIK: the handler of "Program ZOR box", the
// timer that notices the end of a run, and locking the window around it.
#include "configurator/main_form.h"
#include "configurator/port_choice.h"
#include "forms/zor_strings.h"
#include "library/combo_search.h"
#include "library/error_box.h"
#include "paramset/parameter_block.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <QToolButton>

namespace zor {

void TMainForm::ProgramClick() {
    // A value being typed passes its exit validation first.
    CommitFocusedEditor();
    ProgramToolButton->setDown(true);
    ProgramToolButton->setDown(false);
    if (FProgramming.Active()) {
        return;
    }
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    if (!EditorsToBlock(block)) {
        ShowError(platform::LoadStr(forms::zsInvalidConfiguration), "");
        return;
    }
    if (FDescriptionAutomatic) {
        paramset::SetComment(block, FAutoDescription);
    }
    // The port must be there and free; it is let go at once, so that TORVIK
    // can have it.
    if (!TryPort(SelectedComboItem(*PortComboBox))) {
        return;
    }

    ProgrammingOrder order;
    order.block = block;
    order.port = platform::FromQString(PortComboBox->currentText());
    order.autoUpdatePort = FAutoUpdatePort;
    order.loaderPath = LoaderPath(FStart.programPath.c_str());
    const ProgrammingStartResult started = FProgramming.Start(order);
    switch (started.status) {
    case ProgrammingStart::Started:
        BeginProgramming();
        break;
    case ProgrammingStart::NoTempFolder:
        ShowError(platform::LoadStr(forms::zsNoTempFolder), "");
        break;
    case ProgrammingStart::NoTempFile:
        ShowError(platform::LoadStr(forms::zsNoTempName), "");
        break;
    case ProgrammingStart::WriteFailed:
        ShowSystemError(started.error, started.file);
        break;
    case ProgrammingStart::NoPort:
    case ProgrammingStart::NoThread:
    case ProgrammingStart::AlreadyActive:
        break;
    }
}

void TMainForm::LoaderEnded(const platform::ProcessResult& result) {
    if (LoaderListener* observer = FProgrammingObserver.load()) {
        observer->LoaderEnded(result);
    }
}

void TMainForm::TimerTimer() {
    if (FProgramming.JoinIfDone()) {
        EndProgramming();
    }
}

void TMainForm::BeginProgramming() {
    FProgrammingActive = true;
    Exit->setEnabled(false);
    DisableHardwareCommands();
}

void TMainForm::EndProgramming() {
    EnableHardwareCommands();
    Exit->setEnabled(true);
    FProgrammingActive = false;
}

} // namespace zor
