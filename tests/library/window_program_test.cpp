// The start of a window program, through a program made for it
// (window_program_probe.cpp): the arguments reach the window as the bytes
// they are, without Qt's own options; an exception of a handler is shown and
// the program goes on; a box without an owner carries the program's picture;
// without a display one line says so.
#include "platform/paths.h"
#include "platform/process.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ProbeRun {
    bool exited = false;
    int exitCode = -1;
    int termSignal = 0;
    std::string output;
};

// Runs the probe; with signal, sends it once the output holds signalAfter.
ProbeRun RunProbe(const std::vector<std::string>& arguments, bool display = true, int signal = 0,
                  const std::string& signalAfter = "") {
    // The probe is built beside this test.
    const std::string probe =
        platform::FolderPart(platform::RealPath("/proc/self/exe")) + "window_program_probe";
    std::vector<std::string> env = platform::CurrentEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env = platform::EnvironmentWithout(env, name);
    }
    if (display) {
        env = platform::EnvironmentWith(env, "QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<std::string> argv = {"probe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProbeRun run;
    std::mutex outputMutex;
    std::string output;
    platform::ProcessOptions options;
    options.environment = env;
    options.captureOutput = true;
    options.onOutput = [&](const char* data, std::size_t count) {
        std::lock_guard<std::mutex> lock(outputMutex);
        output.append(data, count);
    };
    auto outputNow = [&] {
        std::lock_guard<std::mutex> lock(outputMutex);
        return output;
    };
    platform::Process process;
    if (!process.Start(probe, argv, options)) {
        ADD_FAILURE() << "the probe did not start";
        return run;
    }
    if (signal != 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (outputNow().find(signalAfter) == std::string::npos &&
               std::chrono::steady_clock::now() < end && !process.Wait(10)) {
        }
        kill(process.Pid(), signal);
    }
    const bool ended = process.Wait(60000);
    if (!ended) {
        process.Terminate(0);
    }
    process.Wait(-1); // all the output has come
    run.output = outputNow();
    EXPECT_TRUE(ended) << "the probe did not end: " << run.output;
    run.exited = process.Result().exited;
    run.exitCode = process.Result().exitCode;
    run.termSignal = process.Result().termSignal;
    return run;
}

TEST(WindowProgram, TheWindowGetsTheArgumentsAsBytesWithoutQtsOwnOptions) {
    // "probe", "a\xff", "-x": Qt takes "-style Fusion" for itself.
    const ProbeRun run = RunProbe({"-style", "Fusion", "a\xff", "-x"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_NE(run.output.find("70726f6265\n61ff\n2d78\n"), std::string::npos) << run.output;
}

TEST(WindowProgram, AnExceptionOfAHandlerIsShownAndTheProgramGoesOn) {
    const ProbeRun run = RunProbe({"throw"});
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_NE(run.output.find("box: probe failure\n"), std::string::npos) << run.output;
}

TEST(WindowProgram, ATerminationSignalEndsAnOpenBoxAndTheWindowAndThenTheProcess) {
    const ProbeRun run = RunProbe({"modal"}, true, SIGTERM, "modal\n");
    EXPECT_FALSE(run.exited) << run.output;
    EXPECT_EQ(run.termSignal, SIGTERM) << run.output;
    EXPECT_NE(run.output.find("modal closed\n"), std::string::npos) << run.output;
}

TEST(WindowProgram, ATerminationSignalEndsTheProcessAlsoWhenTheWindowRefusesToClose) {
    const ProbeRun run = RunProbe({"refuse"}, true, SIGTERM, "open\n");
    EXPECT_FALSE(run.exited) << run.output;
    EXPECT_EQ(run.termSignal, SIGTERM) << run.output;
    EXPECT_NE(run.output.find("refused\n"), std::string::npos) << run.output;
}

TEST(WindowProgram, ABoxWithoutAnOwnerCarriesTheProgramsPictureAtEverySize) {
    const ProbeRun run = RunProbe({"picture"});
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_NE(run.output.find("picture: 16 24 32 48 64 128 256\n"), std::string::npos)
        << run.output;
}

TEST(WindowProgram, WithoutADisplayOneLineSaysSo) {
    const ProbeRun run = RunProbe({}, false);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.output.find("probe: no display\n"), 0u) << run.output;
    EXPECT_EQ(run.output.find("70726f6265"), std::string::npos) << "no window was made";
}

} // namespace
