// zor_signal_driver WHAT [ARGUMENT...]: ZOR run as the program runs it (the
// shared start of a window program, its signal handling included), with
// its user doing WHAT once the window is shown, so that a test can send
// ZOR a termination signal at that moment. ARGUMENTs are ZOR's own, and
// argv[0] is ZOR's path (a link named "zor" in a package folder finds
// torvik.bin beside it). Each step is said on standard output, one line:
//   idle     "shown"
//   edit     "shown", then "edited": a word typed into the description
//   ask      "shown", "edited", then "asking" while File > New's save
//            question is up
//   program  "shown", then "programming" once the first port of Settings >
//            Serial Port was chosen and Hardware > Program ZOR box has
//            started TORVIK on it
#include "configurator/main_form.h"
#include "configurator/zor_program.h"
#include "library/window_program.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says "asking" once a modal box is up (the box runs its own loop).
void SayWhenABoxIsUp(QObject* context) {
    QTimer::singleShot(20, context, [context] {
        if (QApplication::activeModalWidget() != nullptr) {
            Say("asking");
        } else {
            SayWhenABoxIsUp(context);
        }
    });
}

void Act(zor::TMainForm& form, const std::string& what) {
    Say("shown");
    if (what == "edit" || what == "ask") {
        QLineEdit* edit = form.Controls().DescriptionEdit;
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("unsaved"));
        Say("edited");
        if (what == "ask") {
            SayWhenABoxIsUp(&form);
            form.Controls().New->trigger();
        }
    } else if (what == "program") {
        const QList<QAction*> ports = form.Controls().COMport->actions();
        if (!ports.isEmpty()) {
            ports.front()->trigger();
        }
        form.Controls().Program->trigger();
        if (form.ProgrammingRunning()) {
            Say("programming");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zor_signal_driver idle|edit|ask|program [ARGUMENT...]\n");
        return 2;
    }
    const std::string what = argv[1];
    std::memmove(&argv[1], &argv[2], static_cast<std::size_t>(argc - 1) * sizeof(char*));
    --argc;
    return RunWindowProgramWith(argc, argv, zor::ZorWindowProgram(), [what](TStartArguments start) {
        TProgramWindow made = MakeProgramWindow<zor::TMainForm>(std::move(start));
        auto* form = static_cast<zor::TMainForm*>(made.widget.get());
        QTimer::singleShot(0, form, [form, what] { Act(*form, what); });
        return made;
    });
}
