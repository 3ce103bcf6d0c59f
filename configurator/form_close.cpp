// Closing the window.
#include "configurator/main_form.h"

namespace zor {

bool TMainForm::FormCloseQuery() {
    return true; // The save question and the running programming come later.
}

void TMainForm::FormClose() {
    // Storing the port, the position and the recent files comes later.
}

void TMainForm::ExitClick() {
    close();
}

} // namespace zor
