// Reading the settings a box reports.
#include "configurator/main_form.h"

namespace zor {

void TMainForm::NewCOMClick() {
    // Reading a box comes with the read dialog.
}

} // namespace zor
