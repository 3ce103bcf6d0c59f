// The real torvik as a child process. Its arguments are the bytes they are:
// a file name that is not valid UTF-8 is programmed. SIGTERM, SIGINT and
// SIGHUP end it as a close would: during a conversion the converter it
// started is ended and its temporary file removed; during a programming run
// the box is let go of its bootloader. The program then ends as the signal
// ends a program, for the shell to see.
#include "library/bootloader_file.h"
#include "loader/loader_config.h"
#include "loader/loader_exit_code.h"
#include "platform/process.h"
#include "sim/pty_pair.h"
#include "sim/simulated_box.h"
#include "tests/support/eventually.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kProgramDeadline{60};

// torvik in a folder of its own (a link to the built program), with its own
// settings store and temporary folder, the ports of devices, no display but
// Qt's offscreen one.
class WizardProcess : public ::testing::Test {
protected:
    void SetUp() override { fs::create_symlink(tools::BinDir() + "/torvik", program_ / "torvik"); }
    void TearDown() override {
        if (torvik_.Running()) {
            torvik_.Terminate(1000);
        }
    }

    void Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> env = devices.ChildEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "sfxcmd"}) {
            env = platform::EnvironmentWithout(env, name);
        }
        env = platform::EnvironmentWith(env, "QT_QPA_PLATFORM", "offscreen");
        env = platform::EnvironmentWith(env, "TMPDIR", tmp.Path());
        env = platform::EnvironmentWith(env, "XDG_CONFIG_HOME", config_.Path());
        std::vector<std::string> argv = {program_ / "torvik"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        platform::ProcessOptions options;
        options.environment = env;
        options.captureOutput = true;
        options.onOutput = [this](const char* data, std::size_t count) {
            output_.append(data, count);
        };
        ASSERT_TRUE(torvik_.Start(program_ / "torvik", argv, options));
    }

    // Waits for torvik to end by itself.
    platform::ProcessResult Ended() {
        const bool ended = torvik_.Wait(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kProgramDeadline).count()));
        EXPECT_TRUE(ended) << "torvik did not end";
        if (!ended) {
            torvik_.Terminate(0);
        }
        return torvik_.Result();
    }

    // Sends the signal and returns how torvik ended.
    platform::ProcessResult EndWith(int signal) {
        kill(torvik_.Pid(), signal);
        return Ended();
    }

    std::string File(const std::string& name, const std::string& content) {
        tools::WriteFile(program_ / name, content);
        return program_ / name;
    }
    std::string Output() const { return "torvik said: " + output_; }

    bool TempFileLeft() const {
        for (const auto& entry : fs::directory_iterator(tmp.Path())) {
            if (entry.path().filename().string().rfind("TVK", 0) == 0) {
                return true;
            }
        }
        return false;
    }

    tools::TempDir program_;
    tools::TempDir config_;
    tools::TempDir tmp;
    sim::DeviceFolder devices;
    platform::Process torvik_;
    std::string output_;
};

TEST_F(WizardProcess, AFileNameThatIsNotUtf8IsProgrammedWithThePortOfX) {
    sim::SimulatedBox box(devices, "ttyUSB0");
    const TBootloaderFile firmware = tools::MakeFirmware({.blocks = 3});
    const std::string name = File("fw\xff.bin", tools::Bytes(firmware));

    // Connects at once, confirms by itself and closes after the run.
    Start({"-t2", "-f7", "-z", "-x", "ttyUSB0", name});
    const platform::ProcessResult result = Ended();
    EXPECT_TRUE(result.exited) << Output();
    EXPECT_EQ(result.exitCode, kExitProgrammed) << Output();
    EXPECT_EQ(box.With([](sim::BoxProtocol& p) { return p.Pages('L').size(); }),
              firmware.FirmwareBlocks.size());
}

class SignalDuringConversion : public WizardProcess, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringConversion, EndsTheConverterRemovesItsFileAndEndsAsTheSignalDoes) {
    const int signal = GetParam();
    sim::PtyPair port(devices, "ttyUSB0");
    const std::string pidFile = program_ / "converter.pid";
    const std::string converter =
        File("slow-converter", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 120\n");
    chmod(converter.c_str(), 0755);
    File("torvik.cfg", "[Settings]\r\nId=" + std::string(kLoaderConfigId) +
                           "\r\nCfgMode=1\r\nCfgPrg=" + converter + "\r\n");
    const std::string firmware = File("fw.bin", tools::Bytes(tools::MakeFirmware({.blocks = 2})));
    const std::string parameterSet = File("set.ini", "[Id]\r\nId=ZOR\r\n");

    // Connecting at once converts the parameter set before the port is opened.
    Start({"-t2", "-z", "-x", "ttyUSB0", firmware, parameterSet});
    ASSERT_TRUE(test_support::Eventually([&] { return !tools::ReadFile(pidFile).empty(); },
                                         kProgramDeadline))
        << Output();
    const pid_t converterPid = std::atoi(tools::ReadFile(pidFile).c_str());
    ASSERT_GT(converterPid, 0);
    ASSERT_TRUE(TempFileLeft()) << "the conversion has its temporary file";

    const platform::ProcessResult result = EndWith(signal);
    EXPECT_FALSE(result.exited) << "exit code " << result.exitCode << "; " << Output();
    EXPECT_EQ(result.termSignal, signal) << Output();
    EXPECT_FALSE(TempFileLeft());
    EXPECT_TRUE(kill(converterPid, 0) != 0 && errno == ESRCH) << "the converter still runs";
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalDuringConversion,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

TEST_F(WizardProcess, DuringAProgrammingRunTheBoxIsLetGoAndTheProgramEndsAsTheSignalDoes) {
    sim::SimulatedBox box(devices, "ttyUSB0");
    // Every firmware block is acknowledged late: the run takes a while.
    box.With([](sim::BoxProtocol& p) {
        sim::Reply late = sim::Reply::Line("R");
        late.lateMs = 200;
        p.Override('L', late);
    });
    const std::string firmware = File("fw.bin", tools::Bytes(tools::MakeFirmware({.blocks = 60})));

    // Connects at once and confirms by itself.
    Start({"-t2", "-f1", "-z", "-x", "ttyUSB0", firmware});
    ASSERT_TRUE(test_support::Eventually(
        [&] { return box.With([](sim::BoxProtocol& p) { return p.Pages('L').size(); }) >= 2; },
        kProgramDeadline))
        << "the run did not begin; " << Output();

    const platform::ProcessResult result = EndWith(SIGTERM);
    EXPECT_FALSE(result.exited) << "exit code " << result.exitCode << "; " << Output();
    EXPECT_EQ(result.termSignal, SIGTERM) << Output();
    EXPECT_LT(box.With([](sim::BoxProtocol& p) { return p.Pages('L').size(); }), 60u);
    // The link was finished: the box left its bootloader.
    EXPECT_TRUE(test_support::Eventually([&] {
        return box.With([](sim::BoxProtocol& p) { return p.State() == sim::BoxState::Left; });
    })) << "commands "
        << box.Commands();
}

} // namespace
