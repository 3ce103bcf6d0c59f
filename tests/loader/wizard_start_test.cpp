// Starting TORVIK without a batch word where no display can be reached.
#include "loader/loader_exit_code.h"
#include "platform/process.h"
#include "tools/build_dirs.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the built program three times without any display, and expects each run to end with
// kExitNothingRan after printing a single line.
TEST(WizardStart, WithoutADisplayTheProgramSaysSoAndEndsWithOne) {
    const std::string bin = tools::BinDir();
    std::vector<std::string> env = platform::CurrentEnvironment();
    // The display variables are removed so that no display can be reached. QT_QPA_PLATFORM is
    // removed too, so that a platform set for the test's own process does not reach the child.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "sfxcmd"}) {
        env = platform::EnvironmentWithout(env, name);
    }
    // These are three command lines, the first of them empty, and all must end the same way.
    const std::vector<std::vector<std::string>> lines = {{}, {"-q", "-x", "ttyS0"}, {"-Merge"}};
    for (const std::vector<std::string>& args : lines) {
        std::vector<std::string> argv = {"torvik"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string output;
        platform::ProcessOptions options;
        options.environment = env;
        options.captureOutput = true;
        options.onOutput = [&output](const char* data, std::size_t count) {
            output.append(data, count);
        };
        platform::Process process;
        ASSERT_TRUE(process.Start(bin + "/torvik", argv, options));
        ASSERT_TRUE(process.Wait(60000)) << "torvik did not end";
        const platform::ProcessResult result = process.Result();
        EXPECT_TRUE(result.exited) << "killed by signal " << result.termSignal;
        EXPECT_EQ(result.exitCode, kExitNothingRan);
        // One line, about the display, and nothing of Qt's own abort.
        EXPECT_NE(output.find("needs a display"), std::string::npos) << output;
        // The first newline must also be the last character, so the output is exactly one line.
        // Empty output would pass this check, because size() - 1 wraps to npos, so the find above
        // is what makes empty output fail.
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        EXPECT_EQ(output.find("qt.qpa"), std::string::npos) << output;
    }
}

} // namespace
