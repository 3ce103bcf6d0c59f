// The start of a window program (TORVIK's wizard, ZOR): what happens between
// main and the window's main loop, and after it.
//
//   int main(int argc, char** argv) {
//       return RunWindowProgram<TMainForm>(argc, argv, {...});
//   }
//
// Without a display (platform::DisplayAvailable) the program says so in
// one line on standard error and ends. Otherwise: SIGCHLD back to its
// default (inherited as ignored, the exit codes of started programs would be
// lost), the application object, numbers in the C locale, the program's
// string table, title and picture, and the window made with the start
// arguments read once from argv (as bytes, after Qt took its options out).
// The main loop runs until the window has closed; the window must have a
// signal WindowClosed() that it emits then. An exception that leaves a
// handler is shown in an error box and never crosses the main loop. SIGTERM,
// SIGINT and SIGHUP close the window as the user would (open dialogs are
// rejected and message boxes answered as if dismissed, without being shown;
// a window with an EndBySignal of its own ends as that says), and the
// process then ends as the signal would have ended it.
#pragma once

#include "library/start_arguments.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

struct TWindowProgram {
    // The program's table and the number of its title in it.
    const platform::StringTable* strings = nullptr;
    int titleId = 0;
    // The whole line written when no display can be reached ("\n" ends it).
    std::string noDisplayLine;
    // The exit code once the window has closed, or when there is no
    // display or the window could not be made.
    std::function<int()> exitCode;
    // Draws the program's picture (library/program_picture.h), the icon of
    // every window of the program that has none of its own: a message box
    // or a file dialog without an owner too.
    QIcon (*picture)() = nullptr;
};

// A program's window as the run holds it.
struct TProgramWindow {
    std::unique_ptr<QWidget> widget;
    // Ends the window when a termination signal came (open dialogs are
    // rejected already and boxes answered as dismissed).
    std::function<void(int signal)> endBySignal;
};

// Makes the window from the start arguments and connects its close to the
// application's quit, queued (a handler that was pumping events when the
// close came returns to the loop first).
using WindowFactory = std::function<TProgramWindow(TStartArguments start)>;

// The run described above. argc must outlive the call (the application
// object keeps a reference to it).
int RunWindowProgramWith(int& argc, char** argv, const TWindowProgram& program,
                         const WindowFactory& makeWindow);

// The window of class Window: a QWidget made from TStartArguments, with a
// signal WindowClosed(). A termination signal calls its EndBySignal(int)
// when it has one, else closes it as the user would.
template <class Window>
TProgramWindow MakeProgramWindow(TStartArguments start) {
    auto window = std::make_unique<Window>(std::move(start));
    QObject::connect(window.get(), &Window::WindowClosed, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    Window* shown = window.get();
    TProgramWindow made{std::move(window), nullptr};
    if constexpr (requires(Window & w, int signal) { w.EndBySignal(signal); }) {
        made.endBySignal = [shown](int signal) { shown->EndBySignal(signal); };
    } else {
        made.endBySignal = [shown](int) { shown->close(); };
    }
    return made;
}

// The run with a window of class Window (MakeProgramWindow).
template <class Window>
int RunWindowProgram(int& argc, char** argv, const TWindowProgram& program) {
    return RunWindowProgramWith(argc, argv, program, &MakeProgramWindow<Window>);
}
