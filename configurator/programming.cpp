// Programming a box through TORVIK.
#include "configurator/main_form.h"

namespace zor {

void TMainForm::ProgramClick() {
    // Programming a box comes with the programming run.
}

void TMainForm::TimerTimer() {
    // Watching the programming run comes with it.
}

void TMainForm::BeginProgramming() {
    // Locking the window during a run comes with the programming run.
}

void TMainForm::EndProgramming() {
    // Unlocking the window after a run comes with the programming run.
}

} // namespace zor
