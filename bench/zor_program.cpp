// ZOR programming a box through TORVIK, against TORVIK alone: the whole road
// from F9 in ZOR's window (on the offscreen platform unless a display is
// named) to ZOR unlocked, with torvik.bin, sennox and torvik.cfg from a
// package folder made here (the wizard connects, confirms and closes by
// itself) and a simulated box in a child process, paced at the line speed;
// beside it, in the same run, the build's torvik alone programming the same
// set converted beforehand (sennox, then torvik --merge with the firmware).
//
// Printed per round and as medians: the elapsed time of both, ZOR's part
// (writing the set, starting TORVIK, the conversion, the timer tick) as the
// difference and as a share of TORVIK alone, and ZOR's own CPU time while it
// waited for TORVIK as a share of the elapsed time (children not counted).
//
// Run: build/bench/zor_program [firmware blocks (256)] [rounds (3)]
#include "bench/box_process.h"
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/c_locale.h"
#include "platform/child_signal.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"
#include "tools/bootloader_fixtures.h"
#include "tools/loader_package.h"
#include "tools/temp_dir.h"
#include "tools/zor_driving.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

sim::BoxConfig ExampleBox() {
    sim::BoxConfig config;
    config.identity.deviceInfo = tools::kExampleBoxDeviceInfo;
    return config;
}

// TORVIK alone on the converted file; the elapsed time, or < 0 on failure.
double TorvikAlone(const std::string& torvik, const std::string& port, const std::string& file) {
    const auto t0 = Clock::now();
    const platform::ProcessResult r =
        platform::RunProcess(torvik, {torvik, "-t2", "-f7", "-z", "-x", port, file});
    const double elapsed = Seconds(Clock::now() - t0);
    if (!r.Succeeded()) {
        std::printf("torvik alone failed (exit code %d)\n", r.exitCode);
        return -1;
    }
    return elapsed;
}

// The boxes end in the reverse order of their start: each later box's
// process holds the control pipes of the earlier ones.
struct Boxes : std::vector<std::unique_ptr<bench::BoxProcess>> {
    ~Boxes() {
        while (!empty()) {
            pop_back();
        }
    }
};

struct ZorRun {
    double elapsed = -1;
    double cpuShare = 0;
};

// F9 in ZOR's window started with the set, until ZOR has unlocked itself.
ZorRun ZorRoad(const std::string& zor, const std::string& port, const std::string& set) {
    ZorRun run;
    std::unique_ptr<zor::TMainForm> form = tools::StartZor(zor, {set});
    if (!form || form->CurrentFile().empty() || !tools::ChoosePort(*form, port)) {
        std::printf("ZOR did not come up with %s and port %s\n", set.c_str(), port.c_str());
        return run;
    }
    QCoreApplication::processEvents();

    const double cpu0 = bench::CpuSeconds();
    const auto t0 = Clock::now();
    tools::PressF9(*form);
    if (!form->ProgrammingRunning()) {
        std::printf("F9 started no run\n");
        return run;
    }
    const bool unlocked = tools::WaitUntilUnlocked(*form, std::chrono::minutes(5));
    const double elapsed = Seconds(Clock::now() - t0);
    const double cpu = bench::CpuSeconds() - cpu0;
    if (!unlocked) {
        std::printf("ZOR did not unlock within 5 minutes\n");
        return run;
    }
    run.elapsed = elapsed;
    run.cpuShare = cpu / elapsed;
    form->close();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const long blocks = argc > 1 ? std::atol(argv[1]) : 256;
    const long rounds = argc > 2 ? std::atol(argv[2]) : 3;
    if (blocks <= 0 || blocks > 4000 || rounds <= 0 || rounds > 20) {
        std::fprintf(stderr, "usage: zor_program [firmware blocks, 1 to 4000] [rounds, 1 to 20]\n");
        return 2;
    }
    platform::RestoreDefaultChildSignal();
    const std::string binDir = platform::AbsolutePath(platform::ProgramFolder(argv[0]) + "../bin");

    // A box for every run (it leaves its bootloader after one), started
    // before any thread of this process.
    sim::DeviceFolder folder;
    Boxes boxes;
    for (long i = 0; i < 2 * rounds; ++i) {
        boxes.push_back(std::make_unique<bench::BoxProcess>(folder, "ttyBENCH" + std::to_string(i),
                                                            ExampleBox()));
    }

    tools::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("ZOR_DEV_DIR", folder.Path().c_str(), 1);
    unsetenv("sfxcmd");
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    tools::LoaderPackage package({.binDir = binDir,
                                  .sourceDir = ZOR_SOURCE_DIR,
                                  .firmwareBlocks = static_cast<std::size_t>(blocks)});
    const std::string set = dir / "road-bike.ini";
    tools::WriteFile(set,
                     tools::ReadFile(std::string(ZOR_SOURCE_DIR) + "/examples/road-bike-gsf.ini"));
    // TORVIK alone programs what ZOR's road makes: the set converted and
    // merged with the same firmware.
    const std::string data = dir / "road-bike.dat";
    const std::string combined = dir / "combined.bin";
    const std::string sennox = binDir + "/sennox";
    const std::string torvik = binDir + "/torvik";
    if (!platform::RunProcess(sennox, {sennox, set, data}).Succeeded() ||
        !platform::RunProcess(torvik, {torvik, "--merge", package / "firmware.bin", data, combined})
             .Succeeded()) {
        std::printf("the set could not be converted\n");
        return 1;
    }

    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());

    std::printf("firmware of %ld blocks and the set's data section, line speed 230400 baud\n",
                blocks);
    std::vector<double> alone, road, part, cpu;
    for (long i = 0; i < rounds; ++i) {
        const double a = TorvikAlone(torvik, boxes[2 * i]->Port(), combined);
        const ZorRun z = ZorRoad(package / "zor", boxes[2 * i + 1]->Port(), set);
        if (a < 0 || z.elapsed < 0) {
            return 1;
        }
        alone.push_back(a);
        road.push_back(z.elapsed);
        part.push_back((z.elapsed - a) / a);
        cpu.push_back(z.cpuShare);
        std::printf("round %ld: torvik alone %.3f s, ZOR's road %.3f s, ZOR's part %+.3f s "
                    "(%+.1f %%), ZOR's CPU while waiting %.3f %%\n",
                    i + 1, a, z.elapsed, z.elapsed - a, 100.0 * part.back(), 100.0 * z.cpuShare);
    }
    std::printf("median: torvik alone %.3f s, ZOR's road %.3f s, ZOR's part %+.1f %% (at most "
                "20 %%), ZOR's CPU while waiting %.3f %% (at most 0.5 %%)\n",
                Median(alone), Median(road), 100.0 * Median(part), 100.0 * Median(cpu));
    return 0;
}
