// The one start of ZOR for its tests: ZOR's main window as the program makes
// it, on the shared start of a window program
// (tests/support/window_program_env.h: the program "zor" alone in its folder,
// where version files may be put beside it, a settings store and a device
// folder of its own, no "sfxcmd", ZOR's string table, the fake message boxes
// and file dialogs) with ZOR's title, ZOR's keys of the store and a folder for
// parameter-set files. Options put a package folder's programs beside ZOR
// (tools/loader_package.h) and set the environment that ZOR's
// children (TORVIK) get. Every wait ends at kDeadline
// (tools/zor_deadline.h).
//
//   zor_test::ZorStart start;            // before any thread starts
//   start.env.Plug("ttyUSB0");
//   start.StoreZor({{"Left", 40u}});
//   auto form = start.Show({"-q", start.Example("road-bike-gsf.ini")});
//
//   tools::LoaderPackage package;        // TORVIK and SENNOX for real
//   zor_test::ZorStart start({.package = package.Folder(),
//                             .childEnvironment = {{"TMPDIR", tmp.Path()}}});
//   auto form = start.ShowActive();      // shown and active: keys work
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "tests/support/eventually.h"
#include "tests/support/modal_box.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_program_env.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"
#include "tools/zor_deadline.h"
#include "tools/zor_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zor_test {

using StoredValues = std::vector<std::pair<std::string, test_support::StoredValue>>;
using test_support::Items;
using test_support::Selected;

// Waits while Qt works until condition() holds, at most deadline
// (tests/support/eventually.h, with ZOR's deadline).
inline ::testing::AssertionResult
Eventually(const std::function<bool()>& condition,
           std::chrono::milliseconds deadline = tools::kDeadline) {
    return test_support::Eventually(condition, deadline);
}

// Acts once on the next modal box of type Box, at most until the deadline
// (tests/support/modal_box.h, with ZOR's deadline).
template <typename Box>
class OnModalBox : public test_support::OnModalBox<Box> {
public:
    explicit OnModalBox(std::function<void(Box&)> act, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE())
        : test_support::OnModalBox<Box>(std::move(act), tools::kDeadline, file, line) {}
};

// The text a drop-down list shows.
inline std::string Text(const QComboBox& box) {
    return platform::FromQString(box.currentText());
}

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

struct ZorStartOptions {
    // A folder whose files (torvik.bin, sennox, torvik.cfg, the firmware:
    // tools/loader_package.h) are put beside the program, so
    // that ZOR starts TORVIK as an installation does; empty: ZOR alone.
    std::string package;
    // Variables of the environment ZOR's children (TORVIK and what it
    // starts) get, set in this process for the life of the start; no value:
    // removed. ZOR_DEV_DIR always names the start's device folder, so that
    // TORVIK finds the ports ZOR lists.
    std::vector<std::pair<std::string, std::optional<std::string>>> childEnvironment;
};

class ZorStart {
public:
    explicit ZorStart(const ZorStartOptions& options = {}) {
        platform::SetApplicationTitle("ZOR");
        if (!options.package.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(options.package)) {
                std::filesystem::copy(entry.path(),
                                      env.Folder() / entry.path().filename().string());
            }
        }
        SetVariable("ZOR_DEV_DIR", env.Devices().Path());
        for (const auto& [name, value] : options.childEnvironment) {
            SetVariable(name, value);
        }
    }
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
        tools::WriteFile(files_ / name, content);
        return files_ / name;
    }
    // A copy of one of the project's examples in the files folder.
    std::string Example(const std::string& name, const std::string& as = "") const {
        const std::string content = tools::ReadFile(tools::SourceDir() + "/examples/" + name);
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
        return test_support::ShowWindow<zor::TMainForm>(env.Start(arguments), tools::kDeadlineMs);
    }
    // The same, and the active window, so that keys and the focus work as
    // for a user.
    std::unique_ptr<zor::TMainForm>
    ShowActive(const std::vector<std::string>& arguments = {}) const {
        auto form = Show(arguments);
        EXPECT_TRUE(tools::Activate(*form)) << "ZOR's window did not become active";
        QCoreApplication::processEvents();
        return form;
    }

    // The window the start keeps, for tests of one window: started by
    // Open (shown and active), given by Form() and its controls by C().
    zor::TMainForm& Open(const std::vector<std::string>& arguments = {}) {
        window_ = ShowActive(arguments);
        return *window_;
    }
    zor::TMainForm& Form() const { return *window_; }
    const zor::Ui::TMainForm& C() const { return window_->Controls(); }

    // A variable of the children's environment, to set again (the start
    // gives back the earlier value at its end).
    test_support::ScopedEnv& ChildVariable(const std::string& name) { return *variables_.at(name); }

    test_support::WindowProgramEnv env{"zor", &forms::ZorStrings()};
    test_support::FakeMessageBoxes& boxes = env.boxes;
    test_support::FakeFileDialogs& dialogs = env.dialogs;

private:
    void SetVariable(const std::string& name, const std::optional<std::string>& value) {
        const auto [variable, added] = variables_.try_emplace(name);
        if (added) {
            // The map's key outlives the variable, which keeps its name.
            variable->second =
                std::make_unique<test_support::ScopedEnv>(variable->first.c_str(), value);
        } else {
            variable->second->Set(value);
        }
    }

    std::map<std::string, std::unique_ptr<test_support::ScopedEnv>> variables_;
    tools::TempDir files_;
    std::unique_ptr<zor::TMainForm> window_;
};

// File > Open with the dialog answering path.
inline void OpenWithDialog(ZorStart& start, zor::TMainForm& form, const std::string& path) {
    start.dialogs.Choose(path);
    form.Controls().Open->trigger();
}

} // namespace zor_test
