#include "loader/wizard_run.h"

#include "forms/torvik_strings.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "platform/app_title.h"
#include "platform/c_locale.h"
#include "platform/string_table.h"

#include <QApplication>

int RunWizard(int& argc, char** argv) {
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::TorvikStrings());
    platform::SetApplicationTitle(platform::LoadStr(1009));
    // The loop ends when the wizard's window has closed, not when the last
    // window (a message box, say) goes; the quit is queued, so a handler
    // that pumped events when the close came returns to the loop first.
    app.setQuitOnLastWindowClosed(false);
    TMainForm form;
    QObject::connect(&form, &TMainForm::WindowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    app.exec();
    return LoaderExitCode;
}
