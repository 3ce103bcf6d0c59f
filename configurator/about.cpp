// The about box and the version file.
#include "configurator/main_form.h"

namespace zor {

void TMainForm::AboutClick() {
    // The about box comes later.
}

bool TMainForm::ReadVersionFile(const std::string& path) {
    (void)path; // Reading the version file comes with the about box.
    return false;
}

} // namespace zor
