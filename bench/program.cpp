// The whole programming run in TORVIK's wizard: the real window (on the
// offscreen platform unless a display is named), a real pseudo-terminal and
// the simulated box, paced at the line speed. The wizard reaches page "Info"
// as a user takes it there (its command line names the highest speed, the
// port and the file; Next; the box answers and is read), then Next is
// pressed again and the run goes to its end: a firmware of 256 blocks, "X",
// "A", a data section, and the box leaving its bootloader.
//
// Printed per speed (115200 and 230400 baud): the elapsed time of the run,
// the time its bytes need on the wire (every byte each way, 10 bits a
// byte), their ratio, and the host's CPU time (the window's thread and the
// link's worker) as a share of the elapsed time. The box runs in a child
// process, so that its CPU time is not counted.
//
// Run: build/bench/program [firmware blocks]
#include "bench/box_process.h"
#include "forms/torvik_strings.h"
#include "library/blocks.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "platform/c_locale.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "sim/pty_pair.h"
#include "sim/sim_box.h"
#include "tools/bootloader_fixtures.h"
#include "tools/temp_dir.h"

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::BoxProcess;
using bench::CpuSeconds;

// Bytes on the wire for one block: 'J' and its reply "R\n", the block as
// hexadecimal text, the command letter and its reply "R\n".
constexpr double kBlockBytes = 1 + 2 + 2 * kBlockSize + 1 + 2;
// A one-letter command and its reply "R\n".
constexpr double kCommandBytes = 1 + 2;

bool RunAt(const std::string& port, std::uint32_t baud, const std::string& path) {
    LoaderExitCode = kExitNothingRan;
    // The program stands alone beside the file; its command line names the
    // highest speed, the port and the file.
    const std::string program = platform::FolderPart(path) + "torvik";
    TMainForm form({{program, "-b" + std::to_string(baud), "-x", port, path}, program});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 20000)) {
        std::printf("%6u baud: the window did not appear\n", baud);
        return false;
    }
    QCoreApplication::processEvents();
    const Ui_TMainForm& controls = form.Controls();

    // The user presses Next; the box is on and answers, the wizard reads it
    // and waits on page "Info" for Next again.
    controls.NextButton->click();
    const bool asked = QTest::qWaitFor(
        [&] { return form.State() != wsConnecting && !form.Timer().isActive(); }, 20000);
    if (!asked || form.State() != wsInfo || !controls.NextButton->isEnabled() ||
        form.Connection().Link().GetBaud() != baud || form.SelectedFile() == nullptr) {
        std::printf("%6u baud: no connection at this speed\n", baud);
        form.close();
        return false;
    }

    const TBootloaderFile& file = *form.SelectedFile();
    const double blocks = static_cast<double>(file.FirmwareBlocks.size() + file.DataBlocks.size());
    // The blocks, "X" and "A" between the sections, "X", "Z" and "Y" at
    // the end.
    const double wire = (blocks * kBlockBytes + 5 * kCommandBytes) * 10.0 / baud;

    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    controls.NextButton->click();
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds() - cpu0;
    const double elapsed = std::chrono::duration<double>(t1 - t0).count();

    const bool ok = LoaderExitCode == kExitProgrammed;
    if (ok) {
        std::printf("%6u baud: %zu firmware + %zu data blocks, elapsed %.3f s, wire %.3f s, "
                    "ratio %.3f, host CPU %.2f %% of elapsed\n",
                    baud, file.FirmwareBlocks.size(), file.DataBlocks.size(), elapsed, wire,
                    elapsed / wire, 100.0 * cpu / elapsed);
    } else {
        std::printf("%6u baud: the run failed: %s\n", baud,
                    controls.StatusLabel->text().toLatin1().constData());
    }
    form.close();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 256;
    if (count <= 0 || count > 4000) {
        std::fprintf(stderr, "usage: program [firmware blocks, 1 to 4000]\n");
        return 2;
    }
    // The boxes start before any thread of this process does.
    sim::DeviceFolder folder;
    BoxProcess slow(folder, "ttyBENCH0");
    BoxProcess fast(folder, "ttyBENCH1");

    // The window keeps its settings in a store of its own, not the user's.
    tools::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    unsetenv("sfxcmd");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::TorvikStrings());

    const std::string path = dir / "combined.bin";
    tools::WriteFile(path,
                     tools::Bytes(tools::MakeCombined({.blocks = static_cast<std::size_t>(count)},
                                                      {.pages = {0xFC0, 0xFC1}})));

    bool ok = RunAt(slow.Port(), 115200, path);
    ok = RunAt(fast.Port(), 230400, path) && ok;
    return ok ? 0 : 1;
}
