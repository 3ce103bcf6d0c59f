// ZOR: the parameter-set editor's window until it is closed; the exit code is
// always 1.
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/c_locale.h"
#include "platform/child_signal.h"
#include "platform/string_table.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::RestoreDefaultChildSignal();
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());
    platform::SetApplicationTitle(platform::LoadStr(1000));
    app.setQuitOnLastWindowClosed(false);
    zor::TMainForm form;
    QObject::connect(&form, &zor::TMainForm::WindowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    app.exec();
    return 1;
}
