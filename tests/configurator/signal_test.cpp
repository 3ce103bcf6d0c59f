// ZOR ended by SIGTERM, SIGINT or SIGHUP, as the program runs (the start of
// a window program with its signal handling, in a driver that acts as the
// user: tests/configurator/zor_signal_driver.cpp). Whatever the user was
// doing, ZOR stores what a close stores (window position, port, automatic
// update, recent files with the current file) without asking about the
// set's changes, which are not kept, and ends as the signal ends a program.
// During a programming run the signal reaches the real torvik.bin it
// started, which lets the simulated box go and removes its files; ZOR
// removes its own.
#include "platform/process.h"
#include "platform/registry.h"
#include "sim/simulated_box.h"
#include "tests/configurator/run_files.h"
#include "tests/support/scoped_env.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/loader_package.h"
#include "tools/temp_dir.h"
#include "tools/zor_deadline.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tools::kDeadline;

sim::BoxConfig ExampleBox() {
    sim::BoxConfig config;
    config.identity.deviceInfo = tools::kExampleBoxDeviceInfo;
    return config;
}

// Polls until condition holds or the deadline has passed.
template <class Condition>
bool Within(std::chrono::steady_clock::duration limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// True while a process runs the program at path (a process that has ended
// shows no program).
bool ProgramRuns(const std::string& path) {
    const std::string wanted = fs::canonical(path).string();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        char target[PATH_MAX];
        const ssize_t n = readlink((entry.path() / "exe").c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == wanted) {
            return true;
        }
    }
    return false;
}

std::string SignalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

tools::LoaderPackageSpec WaitingLoader() {
    tools::LoaderPackageSpec spec;
    spec.extraConfig = "StartPage=2\n";
    return spec;
}

// A package folder whose "zor" is the driver, TORVIK connecting by itself
// and then waiting on page "Info" for the user; a box on ttyUSB0; the set
// the user edits; a settings store and a temporary folder of ZOR's own.
class ZorEndedBySignal : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_symlink(ZOR_SIGNAL_DRIVER, package / "zor");
        set = sets / "road-bike-gsf.ini";
        tools::WriteFile(set, tools::ReadFile(tools::SourceDir() + "/examples/road-bike-gsf.ini"));
    }
    void TearDown() override {
        if (zor.Running()) {
            zor.Terminate(1000);
        }
    }

    void Start(const std::string& what) {
        std::vector<std::string> env = box.Folder().ChildEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "sfxcmd"}) {
            env = platform::EnvironmentWithout(env, name);
        }
        env = platform::EnvironmentWith(env, "QT_QPA_PLATFORM", "offscreen");
        env = platform::EnvironmentWith(env, "TMPDIR", tmp.Path());
        env = platform::EnvironmentWith(env, "XDG_CONFIG_HOME", config.Path());
        platform::ProcessOptions options;
        options.environment = env;
        options.captureOutput = true;
        options.onOutput = [this](const char* data, std::size_t count) {
            const std::lock_guard lock(mutex_);
            output_.append(data, count);
        };
        ASSERT_TRUE(zor.Start(package / "zor", {package / "zor", what, set}, options));
    }

    std::string Output() {
        const std::lock_guard lock(mutex_);
        return output_;
    }
    bool Said(const std::string& line) {
        return Within(kDeadline, [&] { return Output().find(line + "\n") != std::string::npos; });
    }

    // Sends the signal; true when ZOR then ended by it.
    bool EndWith(int signal) {
        kill(zor.Pid(), signal);
        const bool ended = zor.Wait(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count()));
        EXPECT_TRUE(ended) << "zor did not end; it said: " << Output();
        if (!ended) {
            return false;
        }
        EXPECT_FALSE(zor.Result().exited) << "exit code " << zor.Result().exitCode;
        return zor.Result().termSignal == signal;
    }

    // What the close stored, read from ZOR's settings store.
    void ExpectTheCloseStored(const std::string& port) {
        const test_support::ScopedEnv store("XDG_CONFIG_HOME", config.Path());
        platform::RegistryKey own;
        ASSERT_TRUE(own.Open(platform::kZorKey)) << "nothing stored";
        EXPECT_TRUE(own.ReadNumber("Left").has_value());
        EXPECT_TRUE(own.ReadNumber("Top").has_value());
        EXPECT_EQ(own.ReadNumber("AutoUpdatePort"), 1u);
        EXPECT_EQ(own.ReadString("RecentFile0", 259), set) << "the current file";
        platform::RegistryKey torvik;
        if (port.empty()) {
            EXPECT_FALSE(torvik.Open(std::string(platform::kTorvikKey) + "\\ZOR") &&
                         torvik.ReadString("Port", 50).has_value());
        } else {
            ASSERT_TRUE(torvik.Open(std::string(platform::kTorvikKey) + "\\ZOR"));
            EXPECT_EQ(torvik.ReadString("Port", 50), port);
        }
    }

    tools::LoaderPackage package{WaitingLoader()};
    tools::TempDir config;
    tools::TempDir tmp;
    tools::TempDir sets;
    sim::SimulatedBox box{"ttyUSB0", ExampleBox()};
    std::string set;
    platform::Process zor;

private:
    std::mutex mutex_;
    std::string output_;
};

class SignalWhileTheUserWorks : public ZorEndedBySignal,
                                public ::testing::WithParamInterface<std::tuple<int, std::string>> {
};

// Idle, with unsaved changes, and with the save question up: the question
// is never answered for the user, and the set's file stays as it was.
TEST_P(SignalWhileTheUserWorks, StoresWhatACloseStoresAndKeepsNoChange) {
    const auto [signal, what] = GetParam();
    const std::string before = tools::ReadFile(set);
    Start(what);
    const std::string last = what == "idle" ? "shown" : what == "edit" ? "edited" : "asking";
    ASSERT_TRUE(Said(last)) << Output();
    EXPECT_TRUE(EndWith(signal)) << "ended by signal " << zor.Result().termSignal;
    ExpectTheCloseStored("");
    EXPECT_EQ(tools::ReadFile(set), before) << "the changes are not saved";
    EXPECT_EQ(std::distance(fs::directory_iterator(sets.Path()), {}), 1)
        << "nothing else was written beside the set";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTheUserWorks,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT, SIGHUP),
                                            ::testing::Values(std::string("idle"),
                                                              std::string("edit"),
                                                              std::string("ask"))),
                         [](const auto& info) {
                             return SignalName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param);
                         });

class SignalDuringARun : public ZorEndedBySignal, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringARun, ReachesTorvikWhichLetsTheBoxGoAndNoFileIsLeft) {
    const int signal = GetParam();
    Start("program");
    ASSERT_TRUE(Said("programming")) << Output();
    // TORVIK has read the box and waits on page "Info" for the user.
    ASSERT_TRUE(Within(kDeadline, [&] { return box.Commands().find('E') != std::string::npos; }))
        << "commands " << box.Commands();
    ASSERT_TRUE(ProgramRuns(package / "torvik.bin"));

    EXPECT_TRUE(EndWith(signal)) << "ended by signal " << zor.Result().termSignal;
    EXPECT_FALSE(ProgramRuns(package / "torvik.bin")) << "TORVIK still runs";
    EXPECT_TRUE(box.With([](sim::BoxProtocol& p) { return p.State() == sim::BoxState::Left; }))
        << "TORVIK did not let the box go; commands " << box.Commands();
    EXPECT_TRUE(zor_test::TemporaryFiles(tmp.Path(), {"ZOR", "TVK"}).empty());
    ExpectTheCloseStored("ttyUSB0");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return SignalName(info.param); });

} // namespace
