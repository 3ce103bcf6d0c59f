// A start of TORVIK's wizard as the program makes it, for widget tests: the
// program "torvik" in a folder of its own with its configuration files
// beside it, a settings store of its own (XDG_CONFIG_HOME), a device folder
// whose links to pseudo-terminals are the machine's serial ports
// (ZOR_DEV_DIR), no "sfxcmd", TORVIK's string table and the fake message
// boxes and file dialogs.
//
//   wizard_test::WizardStart start;         // before any thread starts
//   start.Plug("ttyUSB0");
//   start.Config(".cfg", "Port=ttyUSB0\r\nProtectPort=1\r\n");
//   start.Store({{"Left", 40u}});
//   auto form = start.Show({"-u"});        // shown, first show done
#pragma once

#include "forms/torvik_strings.h"
#include "loader/main_form.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "tests/sim/pty_pair.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/file_contents.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_strings.h"
#include "tests/support/temp_dir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

namespace wizard_test {

// Generous: the machine is shared and the tests run under sanitizers.
inline constexpr int kWaitMs = 30000; // showing a window

// The items of a combo box, and the one selected ("" for none).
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

// A wizard of the program at programPath started with argv (the program's
// entry first): shown, its first show and its user message done.
inline std::unique_ptr<TMainForm> ShowWizard(const std::vector<std::string>& argv,
                                             const std::string& programPath) {
    auto form = std::make_unique<TMainForm>(TStartArguments{argv, programPath});
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), kWaitMs));
    QCoreApplication::processEvents();
    return form;
}

// The first lines of a configuration file's section "Settings".
inline const std::string kConfigHead =
    "[Settings]\r\nId={7C874E1A-30E1-44b3-9837-C3DFCEDC465E}\r\n";

// A stored value: a text or a number.
using StoredValue = std::variant<std::string, std::uint32_t>;

class WizardStart {
public:
    WizardStart() = default;
    ~WizardStart() = default;
    WizardStart(const WizardStart&) = delete;
    WizardStart& operator=(const WizardStart&) = delete;

    // The program as it was started, and its folder with a trailing "/".
    std::string ProgramPath() const { return program_ / "torvik"; }
    std::string ProgramFolder() const { return program_.Path() + "/"; }

    // Writes a file beside the program and returns its path.
    std::string File(const std::string& name, const std::string& content = "x") const {
        test_support::WriteFile(program_ / name, content);
        return program_ / name;
    }
    // Writes an executable file beside the program.
    std::string Executable(const std::string& name) const {
        const std::string path = File(name, "#!/bin/sh\nexit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // Writes torvik<ext> (".cfg" or ".ini") with section "Settings" and the
    // body after its Id line.
    void Config(const std::string& ext, const std::string& body) const {
        File("torvik" + ext, kConfigHead + body);
    }

    // Sets values in a key of the settings store (TORVIK's product key, or
    // its sub-key).
    void Store(const std::vector<std::pair<std::string, StoredValue>>& values,
               const std::string& subKey = "") const {
        platform::RegistryKey key;
        std::string path(platform::kTorvikKey);
        if (!subKey.empty()) {
            path += "\\" + subKey;
        }
        if (!key.Create(path)) {
            ADD_FAILURE() << "cannot create " << path;
            return;
        }
        for (const auto& [name, value] : values) {
            const bool written = std::holds_alternative<std::string>(value)
                                     ? key.WriteString(name, std::get<std::string>(value))
                                     : key.WriteNumber(name, std::get<std::uint32_t>(value));
            EXPECT_TRUE(written) << name;
        }
    }

    // A serial port appears in the device folder (a link to a new
    // pseudo-terminal), or goes.
    sim::PtyPair& Plug(const std::string& name) {
        auto& pair = ports_[name];
        pair = std::make_unique<sim::PtyPair>(devices_, name);
        return *pair;
    }
    void Unplug(const std::string& name) {
        auto found = ports_.find(name);
        if (found != ports_.end()) {
            found->second->RemoveLink();
        }
    }
    sim::PtyPair& Port(const std::string& name) { return *ports_.at(name); }
    // The device folder, for a simulated box of the test's own.
    sim::DeviceFolder& Devices() { return devices_; }

    // A wizard started with these arguments after the program's entry,
    // shown, its first show and its user message done.
    std::unique_ptr<TMainForm> Show(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> argv = {ProgramPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return ShowWizard(argv, ProgramPath());
    }

    test_support::FakeMessageBoxes boxes;
    test_support::FakeFileDialogs dialogs;

private:
    test_support::ScopedProgramStrings strings_{&forms::TorvikStrings()};
    test_support::TempDir program_;
    test_support::TempDir config_;
    test_support::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};
    test_support::ScopedEnv sfxcmd_{"sfxcmd", std::nullopt};
    sim::DeviceFolder devices_;
    std::map<std::string, std::unique_ptr<sim::PtyPair>> ports_;
};

} // namespace wizard_test
