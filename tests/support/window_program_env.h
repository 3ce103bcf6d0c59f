// The start of a window program (TORVIK's wizard, ZOR) as the program makes
// it, for widget tests: the program alone in a temporary folder of its own
// (files written beside it), a settings store of its own (XDG_CONFIG_HOME),
// a device folder whose links to pseudo-terminals are the machine's serial
// ports (ZOR_DEV_DIR), no "sfxcmd", the program's string table installed
// (and the earlier one given back), and the fake message boxes and file
// dialogs.
//
//   test_support::WindowProgramEnv env("zor", &forms::ZorStrings());
//   env.Plug("ttyUSB0");
//   env.Store(std::string(platform::kZorKey), {{"Port", "ttyUSB0"}});
//   auto window = test_support::ShowWindow<zor::TMainForm>(env.Start({"set.ini"}));
//
// Make it before any thread starts: it sets environment variables.
#pragma once

#include "library/combo_search.h"
#include "library/start_arguments.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "sim/pty_pair.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_strings.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

namespace test_support {

// Generous: the machine is shared and the tests run under sanitizers.
inline constexpr int kWindowShowMs = 30000;

// The items of a combo box, and the one selected ("" for none).
inline std::vector<std::string> Items(const QComboBox& box) {
    return ComboItems(box);
}
inline std::string Selected(const QComboBox& box) {
    return SelectedComboItem(box);
}

// A window made with start, shown, its first show and what that queued done;
// waitMs bounds the wait for the window to come up.
template <class Window>
std::unique_ptr<Window> ShowWindow(TStartArguments start, int waitMs = kWindowShowMs) {
    auto window = std::make_unique<Window>(std::move(start));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), waitMs));
    QCoreApplication::processEvents();
    return window;
}

// A stored value: a text or a number.
using StoredValue = std::variant<std::string, std::uint32_t>;

class WindowProgramEnv {
public:
    // programName: the program's file name in its folder; strings: its table.
    WindowProgramEnv(std::string programName, const platform::StringTable* strings)
        : programName_(std::move(programName)), strings_(strings) {}
    ~WindowProgramEnv() = default;
    WindowProgramEnv(const WindowProgramEnv&) = delete;
    WindowProgramEnv& operator=(const WindowProgramEnv&) = delete;

    // The program as it was started, its folder with a trailing "/", and the
    // folder itself.
    std::string ProgramPath() const { return program_ / programName_; }
    std::string ProgramFolder() const { return program_.Path() + "/"; }
    const tools::TempDir& Folder() const { return program_; }
    // The folder of the settings store (XDG_CONFIG_HOME).
    const tools::TempDir& ConfigFolder() const { return config_; }

    // What the program gets when started with these arguments after its
    // entry.
    TStartArguments Start(const std::vector<std::string>& arguments = {}) const {
        TStartArguments start{{ProgramPath()}, ProgramPath()};
        start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
        return start;
    }

    // Writes a file beside the program and returns its path.
    std::string File(const std::string& name, const std::string& content = "x") const {
        tools::WriteFile(program_ / name, content);
        return program_ / name;
    }
    // Writes an executable file beside the program.
    std::string Executable(const std::string& name) const {
        const std::string path = File(name, "#!/bin/sh\nexit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    // Sets values in a key of the settings store (a product key such as
    // platform::kTorvikKey, or one of its sub-keys).
    void Store(const std::string& keyPath,
               const std::vector<std::pair<std::string, StoredValue>>& values) const {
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

    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;

private:
    std::string programName_;
    ScopedProgramStrings strings_;
    tools::TempDir program_;
    tools::TempDir config_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path()};
    ScopedEnv sfxcmd_{"sfxcmd", std::nullopt};
    sim::DeviceFolder devices_;
    std::map<std::string, std::unique_ptr<sim::PtyPair>> ports_;
};

} // namespace test_support
