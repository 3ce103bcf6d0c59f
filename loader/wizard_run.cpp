#include "loader/wizard_run.h"

#include "forms/torvik_strings.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "platform/app_title.h"
#include "platform/c_locale.h"
#include "platform/paths.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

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
    // The arguments without Qt's own options, as the file system's bytes.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments()) {
        arguments.push_back(QFile::encodeName(argument).toStdString());
    }
    form.SetStartArguments(std::move(arguments), platform::ProgramPath(argv[0]));
    QObject::connect(&form, &TMainForm::WindowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    app.exec();
    return LoaderExitCode;
}
