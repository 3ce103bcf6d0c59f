// The title of the wizard as a configuration sets it: the window's caption
// and the application's title follow the key "Caption" of torvik.cfg,
// torvik.ini, an alternative section or a configuration file named on the
// command line.
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "tests/loader/wizard_start_env.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using wizard_test::kConfigHead;
using wizard_test::WizardStart;

TEST(WizardCaption, TheConfiguredCaptionIsTheWindowsTitle) {
    const std::string altHead =
        "[AlternativeSettings2]\r\nId=" + std::string(kLoaderConfigId) + "\r\n";
    struct Row {
        const char* name;
        std::string cfg;               // torvik.cfg after its Id line; empty: none
        std::string ini;               // torvik.ini likewise
        std::string named;             // pump.cfg, a whole configuration file; empty: none
        std::vector<std::string> args; // "@" stands for pump.cfg's path
        std::string title;
    } rows[] = {
        {"no caption configured", "TurnOnLine=On\r\n", "", "", {}, "Firmware Update"},
        {"torvik.cfg", "Caption=Pump Update\r\n", "", "", {}, "Pump Update"},
        {"torvik.ini over torvik.cfg",
         "Caption=Pump Update\r\n",
         "Caption=Valve Update\r\n",
         "",
         {},
         "Valve Update"},
        {"an empty caption keeps the one before",
         "Caption=Pump Update\r\n",
         "Caption=\r\n",
         "",
         {},
         "Pump Update"},
        {"an alternative section",
         "Caption=Pump Update\r\n" + altHead + "Caption=Second\r\n",
         "",
         "",
         {"-a2"},
         "Second"},
        {"a configuration file named on the command line",
         "Caption=Pump Update\r\n",
         "",
         kConfigHead + "Caption=Named Update\r\n",
         {"@"},
         "Named Update"},
        {"-c over the configuration", "Caption=Pump Update\r\n", "", "", {"-cGiven"}, "Given"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WizardStart start;
        if (!r.cfg.empty()) {
            start.Config(".cfg", r.cfg);
        }
        if (!r.ini.empty()) {
            start.Config(".ini", r.ini);
        }
        const std::string named = r.named.empty() ? "" : start.File("pump.cfg", r.named);
        std::vector<std::string> args;
        for (const std::string& arg : r.args) {
            args.push_back(arg == "@" ? named : arg);
        }
        auto form = start.Show(args);
        EXPECT_EQ(platform::FromQString(form->windowTitle()), r.title);
        EXPECT_EQ(platform::ApplicationTitle(), r.title);
        EXPECT_EQ(start.boxes.Count(), 0u);
        form->close();
    }
}

} // namespace
