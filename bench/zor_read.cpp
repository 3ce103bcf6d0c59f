// ZOR's read dialog against a simulated box that reports without a pause at
// 57600 baud (in a child process, so that its CPU time is not counted).
//
// Printed: for a number of readings, the time from the dialog's show to OK
// enabled, against the wire time of one report cycle and the bound of two
// cycles' wire time plus the dialog's 500 ms tick; then the host's CPU time
// as a share of the elapsed time while the dialog listens, to a box whose
// cycle never completes the six kinds and to a silent box, and the same for
// the reader alone (its thread; the dialog's figure adds Qt's event loop
// and the dialog's timer).
//
// Run: build/bench/zor_read [readings]
#include "bench/box_process.h"
#include "configurator/line_message_reader.h"
#include "configurator/read_form.h"
#include "platform/c_locale.h"
#include "sim/report_lines.h"
#include "tools/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using bench::BoxProcess;
using bench::CpuSeconds;
using Clock = std::chrono::steady_clock;

constexpr double kBaud = 57600.0;
constexpr double kTickSeconds = 0.5;

// Seconds from the dialog's show to OK enabled; a negative value when OK
// did not come within 20 s.
double ReadOnce(const std::string& port) {
    QComboBox portBox; // the main window's, with the port chosen
    portBox.addItem(QString::fromLatin1(port.c_str()));
    zor::TReadForm form(nullptr, &portBox);
    form.SetPortName(port);
    const auto t0 = Clock::now();
    form.show();
    const auto end = t0 + std::chrono::seconds(20);
    while (!form.Controls().OkButton->isEnabled() && Clock::now() < end) {
        QTest::qWait(1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return form.Controls().OkButton->isEnabled() ? seconds : -1.0;
}

// The host's CPU share while a dialog listens on port for seconds.
double ListeningCpu(const std::string& port, double seconds) {
    QComboBox portBox;
    portBox.addItem(QString::fromLatin1(port.c_str()));
    zor::TReadForm form(nullptr, &portBox);
    form.SetPortName(port);
    form.show();
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    // A plain event loop, as the dialog's own modal loop runs.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    return (CpuSeconds() - cpu0) / elapsed;
}

// The same for the reader alone, without the dialog and Qt's event loop:
// this thread sleeps while the reader's thread listens.
double ReaderCpu(const std::string& port, double seconds) {
    TLineMessageReader reader;
    if (!reader.Open(port.c_str()) || !reader.StartThread()) {
        return -1.0;
    }
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    reader.Close();
    return cpu / elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const long readings = argc > 1 ? std::atol(argv[1]) : 10;
    if (readings <= 0 || readings > 1000) {
        std::fprintf(stderr, "usage: zor_read [readings, 1 to 1000]\n");
        return 2;
    }
    // The boxes start before any thread of this process does.
    sim::DeviceFolder folder;
    sim::BoxConfig reporting;
    reporting.reports.on = true;
    sim::BoxConfig incomplete = reporting;
    incomplete.reports.kinds = "TMANC";
    BoxProcess box(folder, "ttyBENCH0", reporting);
    BoxProcess noS(folder, "ttyBENCH1", incomplete);
    BoxProcess silent(folder, "ttyBENCH2");

    tools::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::UseCNumericLocale();

    const double cycleBytes = static_cast<double>(
        sim::ReportCycle(reporting.reports, reporting.identity, reporting.parameterPage, 0).size());
    const double wire = cycleBytes * 10.0 / kBaud;
    const double bound = 2 * wire + kTickSeconds;

    std::vector<double> times;
    for (long i = 0; i < readings; ++i) {
        const double t = ReadOnce(box.Port());
        if (t < 0) {
            std::printf("reading %ld: OK did not come within 20 s\n", i + 1);
            return 1;
        }
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    std::printf("report cycle: %.0f bytes, wire time %.1f ms at 57600 baud\n", cycleBytes,
                wire * 1000);
    std::printf("show to OK, %ld readings: min %.1f ms, median %.1f ms, max %.1f ms "
                "(bound: two cycles + the 500 ms tick = %.1f ms) %s\n",
                readings, times.front() * 1000, times[times.size() / 2] * 1000, times.back() * 1000,
                bound * 1000, times.back() <= bound ? "within" : "OVER");
    const double busy = ListeningCpu(noS.Port(), 5.0);
    const double idle = ListeningCpu(silent.Port(), 5.0);
    std::printf("host CPU while listening 5 s: %.2f %% to a box that reports without S, "
                "%.2f %% to a silent box (bound 1 %%)\n",
                100 * busy, 100 * idle);
    const double readerBusy = ReaderCpu(noS.Port(), 5.0);
    const double readerIdle = ReaderCpu(silent.Port(), 5.0);
    std::printf("the reader alone, 5 s: %.2f %% to a box that reports without S, "
                "%.2f %% to a silent box\n",
                100 * readerBusy, 100 * readerIdle);
    return times.back() <= bound && readerBusy >= 0 && readerBusy <= 0.01 && readerIdle >= 0 &&
                   readerIdle <= 0.01
               ? 0
               : 1;
}
