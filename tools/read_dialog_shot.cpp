// read_dialog_shot PORT: shows ZOR's read dialog alone, listening on PORT in
// the device folder (ZOR_DEV_DIR), until it is killed; for the pictures of
// scripts/screenshots, taken while the dialog waits and once it is filled.
#include "configurator/read_form.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/c_locale.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QComboBox>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: read_dialog_shot PORT\n", stderr);
        return 2;
    }
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());
    platform::SetApplicationTitle("ZOR");
    // The main window's port box, with the port chosen.
    QComboBox portBox;
    portBox.addItem(QString::fromLocal8Bit(argv[1]));
    zor::TReadForm form(nullptr, &portBox);
    form.SetPortName(argv[1]);
    form.move(0, 0);
    form.show();
    return app.exec();
}
