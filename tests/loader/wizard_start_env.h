// A start of TORVIK's wizard as the program makes it, for widget tests: the
// generic start of a window program (tests/support/window_program_env.h)
// with the program "torvik", TORVIK's string table, its configuration files
// beside it and its key in the settings store.
//
//   wizard_test::WizardStart start;         // before any thread starts
//   start.Plug("ttyUSB0");
//   start.Config(".cfg", "Port=ttyUSB0\r\nProtectPort=1\r\n");
//   start.Store({{"Left", 40u}});
//   auto form = start.Show({"-u"});        // shown, first show done
#pragma once

#include "forms/torvik_strings.h"
#include "loader/loader_config.h"
#include "loader/main_form.h"
#include "platform/registry.h"
#include "tests/support/window_program_env.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wizard_test {

using test_support::Items;
using test_support::Selected;
using test_support::StoredValue;

inline constexpr int kWaitMs = test_support::kWindowShowMs;

// A wizard of the program at programPath started with argv (the program's
// entry first): shown, its first show and its user message done.
inline std::unique_ptr<TMainForm> ShowWizard(const std::vector<std::string>& argv,
                                             const std::string& programPath) {
    return test_support::ShowWindow<TMainForm>({argv, programPath});
}

// The first lines of a configuration file's section "Settings".
inline const std::string kConfigHead = "[Settings]\r\nId=" + std::string(kLoaderConfigId) + "\r\n";

// Page "Start" as it was: inputs enabled, Next on, Prev off.
inline void ExpectPageStartAsItWas(const TMainForm& form) {
    EXPECT_EQ(form.FState, wsStart);
    EXPECT_EQ(form.CurrentPage(), "Start");
    EXPECT_TRUE(form.NextButton->isEnabled());
    EXPECT_FALSE(form.PrevButton->isEnabled());
    EXPECT_TRUE(form.PortComboBox->isEnabled());
    EXPECT_TRUE(form.FileNameEdit->isEnabled());
}

class WizardStart : public test_support::WindowProgramEnv {
public:
    WizardStart() : WindowProgramEnv("torvik", &forms::TorvikStrings()) {}

    // Writes torvik<ext> (".cfg" or ".ini") with section "Settings" and the
    // body after its Id line.
    void Config(const std::string& ext, const std::string& body) const {
        File("torvik" + ext, kConfigHead + body);
    }

    // Sets values in TORVIK's key of the settings store, or its sub-key.
    void Store(const std::vector<std::pair<std::string, StoredValue>>& values,
               const std::string& subKey = "") const {
        std::string path(platform::kTorvikKey);
        if (!subKey.empty()) {
            path += "\\" + subKey;
        }
        WindowProgramEnv::Store(path, values);
    }

    // A wizard started with these arguments after the program's entry,
    // shown, its first show and its user message done.
    std::unique_ptr<TMainForm> Show(const std::vector<std::string>& arguments = {}) const {
        return test_support::ShowWindow<TMainForm>(Start(arguments));
    }
};

} // namespace wizard_test
