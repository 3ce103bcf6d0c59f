// The about box, opened from Help > Info and centred on the main window,
// and the version file whose text it shows.
#include "configurator/about_box.h"
#include "configurator/main_form.h"
#include "configurator/version_file.h"

namespace zor {

void TMainForm::AboutClick() {
    TAboutForm box(this);
    const QRect main = frameGeometry();
    box.move(main.x() + main.width() / 2 - box.width() / 2,
             main.y() + main.height() / 2 - box.height() / 2);
    box.SetVersionText(FVersionText);
    box.exec();
}

bool TMainForm::ReadVersionFile(const std::string& path) {
    return ::ReadVersionFile(path, FVersionText);
}

} // namespace zor
