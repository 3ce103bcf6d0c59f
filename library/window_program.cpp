#include "library/window_program.h"

#include "library/error_box.h"
#include "platform/app_title.h"
#include "platform/c_locale.h"
#include "platform/child_signal.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/termination_signal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <cstdio>
#include <exception>

namespace {

void ShowException(const char* what) {
    ShowError(what, std::string());
}

// An application whose handlers' exceptions end in an error box: the event
// is dropped and the main loop goes on.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("unknown error");
        }
        return false;
    }
};

// The boxes of a program that a signal ends: no one may be there to answer,
// so each is answered as if dismissed, without being shown.
class TDismissedBoxes : public platform::MessageBoxService {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        return platform::DismissAnswer(request.buttons);
    }
};

// Ends the dialogs that are open (a box, a file dialog) as Escape would.
void RejectOpenDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

} // namespace

int RunWindowProgramWith(int& argc, char** argv, const TWindowProgram& program,
                         const WindowFactory& makeWindow) {
    platform::RestoreDefaultChildSignal();
    if (!platform::DisplayAvailable()) {
        std::fputs(program.noDisplayLine.c_str(), stderr);
        return program.exitCode();
    }
    TGuardedApplication application(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(program.strings);
    platform::SetApplicationTitle(platform::LoadStr(program.titleId));
    if (program.picture != nullptr) {
        QApplication::setWindowIcon(program.picture());
    }
    // The loop ends when the window has closed, not when the last window (a
    // message box, say) goes.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken its own options out of argc and argv.
    TStartArguments start;
    start.argv.assign(argv, argv + argc);
    if (!start.argv.empty()) {
        start.programPath = platform::ProgramPath(argv[0]);
    }

    TProgramWindow window;
    TDismissedBoxes dismissed;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (const int signalPipe = platform::CatchTerminationSignals(); signalPipe >= 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalPipe, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&] {
            platform::DrainTerminationPipe();
            signalNotifier->setEnabled(false);
            platform::SetMessageBoxService(&dismissed);
            RejectOpenDialogs();
            if (window.widget != nullptr) {
                window.endBySignal(platform::CaughtTerminationSignal());
            }
            // The loop ends also when the window refused to close (a
            // question answered as dismissed): quit would ask the windows
            // again, and a refusal would keep the program running.
            QMetaObject::invokeMethod(
                &application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
    }

    try {
        window = makeWindow(std::move(start));
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("unknown error");
    }
    if (window.widget != nullptr) {
        window.widget->show();
        QApplication::exec();
    }
    window = {};
    signalNotifier.reset();
    platform::SetMessageBoxService(nullptr);
    if (const int signal = platform::CaughtTerminationSignal(); signal != 0) {
        platform::EndBySignal(signal);
    }
    return program.exitCode();
}
