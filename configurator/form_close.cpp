// Closing the window.
#include "configurator/main_form.h"

namespace zor {

bool TMainForm::FormCloseQuery() {
    // TORVIK still programs the box: the window stays until it has ended.
    if (FProgramming.Active()) {
        return false;
    }
    return true; // The save question comes later.
}

void TMainForm::FormClose() {
    // Storing the port, the position and the recent files comes later.
}

void TMainForm::ExitClick() {
    close();
}

} // namespace zor
