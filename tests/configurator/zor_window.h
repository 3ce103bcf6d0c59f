// ZOR's main window in a test, used as a user uses it: started from a
// program folder, shown and active, a port picked in the port menu, F9.
#pragma once

#include "configurator/main_form.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zor_test {

// ZOR as started from programPath without arguments, shown and active.
inline std::unique_ptr<zor::TMainForm> StartZor(const std::string& programPath) {
    auto form = std::make_unique<zor::TMainForm>(TStartArguments{{programPath}, programPath});
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// The user picks the port in the port menu.
inline void ChoosePort(zor::TMainForm& form, const std::string& port) {
    for (QAction* item : form.Controls().COMport->actions()) {
        if (platform::FromQString(item->text()) == port) {
            item->trigger();
            return;
        }
    }
    ADD_FAILURE() << "the port menu does not list " << port;
}

inline void PressF9(zor::TMainForm& form) {
    QTest::keyClick(&form, Qt::Key_F9);
}

} // namespace zor_test
