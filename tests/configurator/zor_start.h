// A start of ZOR's main window as the program makes it, for widget tests:
// the program "zor" alone in a folder of its own (where version files may
// be put beside it), a settings store of its own (XDG_CONFIG_HOME), a
// device folder whose entries are the machine's serial ports, no "sfxcmd",
// ZOR's string table and title, the fake message boxes and file dialogs,
// and a folder for parameter-set files.
//
//   zor_test::ZorStart start;            // before any thread starts
//   start.Plug("ttyUSB0");
//   start.StoreZor({{"Left", 40u}});
//   auto form = start.Show({"-q", start.Example("road-bike-gsf.ini")});
#pragma once

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "tests/sim/pty_pair.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/file_contents.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_strings.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zor_test {

inline constexpr int kWaitMs = 30000; // showing a window

// A stored value: a text or a number.
using StoredValue = std::variant<std::string, std::uint32_t>;
using StoredValues = std::vector<std::pair<std::string, StoredValue>>;

inline void Store(const std::string& keyPath, const StoredValues& values) {
    platform::RegistryKey key;
    if (!key.Create(keyPath)) {
        ADD_FAILURE() << "cannot create " << keyPath;
        return;
    }
    for (const auto& [name, value] : values) {
        const bool written = std::holds_alternative<std::string>(value)
                                 ? key.WriteString(name, std::get<std::string>(value))
                                 : key.WriteNumber(name, std::get<std::uint32_t>(value));
        EXPECT_TRUE(written) << name;
    }
}

// The items of a combo box, and the one shown ("" for none).
inline std::vector<std::string> Items(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) {
        items.push_back(platform::FromQString(box.itemText(i)));
    }
    return items;
}
inline std::string Selected(const QComboBox& box) {
    return box.currentIndex() < 0 ? std::string() : platform::FromQString(box.currentText());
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

class ZorStart {
public:
    ZorStart() { platform::SetApplicationTitle("ZOR"); }
    ~ZorStart() = default;
    ZorStart(const ZorStart&) = delete;
    ZorStart& operator=(const ZorStart&) = delete;

    // The program as it was started, and its folder with a trailing "/".
    std::string ProgramPath() const { return program_ / "zor"; }
    std::string ProgramFolder() const { return program_.Path() + "/"; }
    // Writes a file beside the program.
    void BesideProgram(const std::string& name, const std::string& content) const {
        test_support::WriteFile(program_ / name, content);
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
        Store(std::string(platform::kZorKey), values);
    }
    void StorePort(const std::string& port) const {
        Store(std::string(platform::kTorvikKey) + "\\ZOR", {{"Port", port}});
    }
    // The settings store's folder.
    const std::string& ConfigFolder() const { return config_.Path(); }

    // A serial port appears in the device folder, or goes.
    void Plug(const std::string& name) const {
        std::filesystem::create_symlink("/dev/null", devices_ / name);
    }
    void Unplug(const std::string& name) const { std::filesystem::remove(devices_ / name); }

    // The window started with these arguments after the program's entry,
    // shown, its first show and its user message done.
    std::unique_ptr<zor::TMainForm> Show(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> argv = {ProgramPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto form = std::make_unique<zor::TMainForm>(TStartArguments{argv, ProgramPath()});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), kWaitMs));
        QCoreApplication::processEvents();
        return form;
    }

    test_support::FakeMessageBoxes boxes;
    test_support::FakeFileDialogs dialogs;

private:
    test_support::ScopedProgramStrings strings_{&forms::ZorStrings()};
    test_support::TempDir program_;
    test_support::TempDir config_;
    test_support::TempDir files_;
    test_support::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};
    test_support::ScopedEnv sfxcmd_{"sfxcmd", std::nullopt};
    sim::DeviceFolder devices_;
};

} // namespace zor_test
