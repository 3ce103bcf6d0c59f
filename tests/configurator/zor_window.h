// ZOR's main window for widget tests, started as the program starts it (see
// tests/support/window_program_env.h), shown with its first show done and
// active, so that keys and the focus work as for a user.
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/qt_text.h"
#include "tests/support/window_program_env.h"

#include <QApplication>
#include <QComboBox>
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

} // namespace zor_test
