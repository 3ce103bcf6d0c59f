// ZOR's main window for widget tests, started as the program starts it (see
// tests/support/window_program_env.h), shown with its first show done and
// active, so that keys and the focus work as for a user; and ZOR started
// from a program folder of its own, used as a user uses it: a port picked
// in the port menu, F9.
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/qt_text.h"
#include "tests/support/window_program_env.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zor_test {

class ZorWindow {
public:
    explicit ZorWindow(const std::vector<std::string>& arguments = {})
        : form_(test_support::ShowWindow<zor::TMainForm>(env.Start(arguments))) {
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get(), test_support::kWindowShowMs));
        QCoreApplication::processEvents();
    }
    ~ZorWindow() = default;
    ZorWindow(const ZorWindow&) = delete;
    ZorWindow& operator=(const ZorWindow&) = delete;

    zor::TMainForm& Form() { return *form_; }
    const zor::Ui::TMainForm& C() const { return form_->Controls(); }

    test_support::WindowProgramEnv env{"zor", &forms::ZorStrings()};

private:
    std::unique_ptr<zor::TMainForm> form_;
};

inline std::string Text(const QComboBox& box) {
    return platform::FromQString(box.currentText());
}

// ZOR as started from programPath without arguments, shown and active;
// null when the window did not come up.
inline std::unique_ptr<zor::TMainForm> StartZor(const std::string& programPath) {
    auto form = std::make_unique<zor::TMainForm>(TStartArguments{{programPath}, programPath});
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        return nullptr;
    }
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) {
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

} // namespace zor_test
