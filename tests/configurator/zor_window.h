// ZOR's main window for widget tests: ZOR's string table, a settings store
// of its own (XDG_CONFIG_HOME), no "sfxcmd", the fake message boxes and file
// dialogs, and the window shown with its first show done and active, so that
// keys and the focus work as for a user.
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/qt_text.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_strings.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zor_test {

inline constexpr int kWaitMs = 30000;

class ZorWindow {
public:
    ZorWindow() {
        form_ =
            std::make_unique<zor::TMainForm>(TStartArguments{{program_ / "zor"}, program_ / "zor"});
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get(), kWaitMs));
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get(), kWaitMs));
        QCoreApplication::processEvents();
    }
    ~ZorWindow() = default;
    ZorWindow(const ZorWindow&) = delete;
    ZorWindow& operator=(const ZorWindow&) = delete;

    zor::TMainForm& Form() { return *form_; }
    const zor::Ui::TMainForm& C() const { return form_->Controls(); }

    test_support::FakeMessageBoxes boxes;
    test_support::FakeFileDialogs dialogs;

private:
    test_support::ScopedProgramStrings strings_{&forms::ZorStrings()};
    test_support::TempDir program_;
    test_support::TempDir config_;
    test_support::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};
    test_support::ScopedEnv sfxcmd_{"sfxcmd", std::nullopt};
    std::unique_ptr<zor::TMainForm> form_;
};

inline std::string Text(const QComboBox& box) {
    return platform::FromQString(box.currentText());
}

} // namespace zor_test
