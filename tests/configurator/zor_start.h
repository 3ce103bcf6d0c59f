// A start of ZOR's main window as the program makes it, for widget tests:
// the shared start of a window program (tests/support/window_program_env.h:
// the program "zor" alone in its folder, where version files may be put
// beside it, a settings store and a device folder of its own, no "sfxcmd",
// ZOR's string table, the fake message boxes and file dialogs) with ZOR's
// title, ZOR's keys of the store and a folder for parameter-set files.
//
//   zor_test::ZorStart start;            // before any thread starts
//   start.env.Plug("ttyUSB0");
//   start.StoreZor({{"Left", 40u}});
//   auto form = start.Show({"-q", start.Example("road-bike-gsf.ini")});
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "tests/support/eventually.h"
#include "tests/support/window_program_env.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zor_test {

using StoredValues = std::vector<std::pair<std::string, test_support::StoredValue>>;
using test_support::Items;
using test_support::Selected;

// The items of a menu (separators as "-"), and those that are checked.
inline std::vector<std::string> MenuItems(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* item : menu.actions()) {
        items.push_back(item->isSeparator() ? std::string("-")
                                            : platform::PathFromQString(item->text()));
    }
    return items;
}
inline std::vector<std::string> CheckedItems(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* item : menu.actions()) {
        if (item->isChecked()) {
            items.push_back(platform::FromQString(item->text()));
        }
    }
    return items;
}
// The item of a menu with this text; null when there is none.
inline QAction* MenuItem(const QMenu& menu, const std::string& text) {
    for (QAction* item : menu.actions()) {
        if (platform::PathFromQString(item->text()) == text) {
            return item;
        }
    }
    return nullptr;
}

// What the editors show, one line each, so that two sets compare as texts.
inline std::string EditorState(const zor::TMainForm& form) {
    const auto& c = form.Controls();
    std::string state = "Description: " + platform::FromQString(c.DescriptionEdit->text()) + "\n";
    for (const QComboBox* box :
         {c.VehicleTypeComboBox, c.CylinderCountComboBox, c.FiringOrderComboBox,
          c.FlashLampModeComboBox, c.StartComboBox, c.StopComboBox, c.RestartModeComboBox,
          c.IgnitionCycleSizeComboBox, c.MinEngineSpeedComboBox}) {
        state += platform::FromQString(box->objectName()) + ": " +
                 platform::FromQString(box->currentText()) + "\n";
    }
    state += "Memo: " + platform::FromQString(c.Memo->toPlainText()) + "\n";
    return state;
}

// The user types text at the end of the description.
inline void TypeDescription(zor::TMainForm& form, const std::string& text) {
    QLineEdit* edit = form.Controls().DescriptionEdit;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QString::fromLatin1(text.c_str()));
}

class ZorStart {
public:
    ZorStart() { platform::SetApplicationTitle("ZOR"); }
    ~ZorStart() = default;
    ZorStart(const ZorStart&) = delete;
    ZorStart& operator=(const ZorStart&) = delete;

    // Writes a file beside the program.
    void BesideProgram(const std::string& name, const std::string& content) const {
        env.File(name, content);
    }

    // The folder for parameter-set files, and a file in it.
    const std::string& Files() const { return files_.Path(); }
    std::string File(const std::string& name, const std::string& content) const {
        test_support::WriteFile(files_ / name, content);
        return files_ / name;
    }
    // A copy of one of the project's examples in the files folder.
    std::string Example(const std::string& name, const std::string& as = "") const {
        const char* source = std::getenv("ZOR_SOURCE_DIR");
        EXPECT_NE(source, nullptr) << "ZOR_SOURCE_DIR is not set";
        const std::string content = test_support::ReadFile(
            std::string(source == nullptr ? "." : source) + "/examples/" + name);
        EXPECT_FALSE(content.empty()) << name;
        return File(as.empty() ? name : as, content);
    }

    // Values under ZOR's own key, and the port under TORVIK's key "ZOR".
    void StoreZor(const StoredValues& values) const {
        env.Store(std::string(platform::kZorKey), values);
    }
    void StorePort(const std::string& port) const {
        env.Store(std::string(platform::kTorvikKey) + "\\ZOR", {{"Port", port}});
    }

    // A serial port appears in the device folder, or goes.
    void Plug(const std::string& name) { env.Plug(name); }
    void Unplug(const std::string& name) { env.Unplug(name); }

    // The window started with these arguments after the program's entry,
    // shown, its first show and its user message done.
    std::unique_ptr<zor::TMainForm> Show(const std::vector<std::string>& arguments = {}) const {
        return test_support::ShowWindow<zor::TMainForm>(env.Start(arguments));
    }

    test_support::WindowProgramEnv env{"zor", &forms::ZorStrings()};
    test_support::FakeMessageBoxes& boxes = env.boxes;
    test_support::FakeFileDialogs& dialogs = env.dialogs;

private:
    test_support::TempDir files_;
};

// File > Open with the dialog answering path.
inline void OpenWithDialog(ZorStart& start, zor::TMainForm& form, const std::string& path) {
    start.dialogs.Choose(path);
    form.Controls().Open->trigger();
}

} // namespace zor_test
