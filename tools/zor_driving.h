// ZOR's main window driven as a user drives it (tests, the bench, the demo): started from a
// program folder, shown and active, a port picked in the port menu, F9. Every wait ends at
// kDeadline (tools/zor_deadline.h). Without GoogleTest: the bench and the demo's
// road are programs of their own.
#pragma once

#include "configurator/main_form.h"
#include "platform/qt_text.h"
#include "tools/zor_deadline.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tools {

// The window shown and exposed; false when it did not come up in time.
inline bool ShowUp(zor::TMainForm& form) {
    form.show();
    return QTest::qWaitForWindowExposed(&form, kDeadlineMs);
}

// The window made the active one, so that keys and the focus work as for a
// user; false when it did not become active in time.
inline bool Activate(zor::TMainForm& form) {
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form, kDeadlineMs);
}

// ZOR as started from programPath with arguments, shown and active;
// null when the window did not come up.
inline std::unique_ptr<zor::TMainForm> StartZor(const std::string& programPath,
                                                const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv{programPath};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto form = std::make_unique<zor::TMainForm>(TStartArguments{argv, programPath});
    if (!ShowUp(*form) || !Activate(*form)) {
        return nullptr;
    }
    return form;
}

// The user picks the port in the port menu; false when it does not list it.
inline bool ChoosePort(zor::TMainForm& form, const std::string& port) {
    for (QAction* item : form.Controls().COMport->actions()) {
        if (platform::FromQString(item->text()) == port) {
            item->trigger();
            return true;
        }
    }
    return false;
}

inline void PressF9(zor::TMainForm& form) {
    QTest::keyClick(&form, Qt::Key_F9);
}

// Runs the main loop, as the program does, until ZOR has unlocked itself
// after a run or limit has passed; false when it is still locked. Nothing
// polls: the end shows as Exit becoming enabled again.
inline bool WaitUntilUnlocked(zor::TMainForm& form, std::chrono::milliseconds limit = kDeadline) {
    if (!form.ProgrammingRunning()) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(form.Controls().Exit, &QAction::changed, &loop, [&] {
        if (!form.ProgrammingRunning()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return !form.ProgrammingRunning();
}

} // namespace tools
