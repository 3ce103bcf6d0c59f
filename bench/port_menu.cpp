// How soon ZOR's port menu shows a serial port that has just been plugged
// in: the real main window (on the offscreen platform unless a display is
// named) watches a device folder of its own through its device watcher, a
// port's link appears in that folder, and the time until the menu and the
// port box list it is measured; then the link goes and the time until the
// menu drops it. No polling is involved: the watcher wakes on the folder's
// change.
//
// Printed: the median, the fastest and the slowest of the runs, for the
// arrival and for the removal, and the watcher's sources.
//
// Run: build/bench/port_menu [runs]
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/c_locale.h"
#include "platform/device_folder.h"
#include "platform/device_watcher.h"
#include "platform/string_table.h"
#include "tools/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Processes events until the menu holds count items; the time it took, or
// a negative time after 5 s.
double WaitForItems(const zor::TMainForm& form, int count, Clock::time_point since) {
    const auto end = since + std::chrono::seconds(5);
    while (form.Controls().COMport->actions().size() != count ||
           form.Controls().PortComboBox->count() != count) {
        if (Clock::now() > end) {
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-8s median %7.3f ms   fastest %7.3f ms   slowest %7.3f ms   (%zu runs)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    tools::TempDir config;
    tools::TempDir devices;
    tools::TempDir program;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    unsetenv("sfxcmd");
    platform::SetDeviceFolderForTests(devices.Path());

    QApplication application(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());
    zor::TMainForm form({{program / "zor"}, program / "zor"});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 20000)) {
        std::printf("the window did not appear\n");
        return 1;
    }
    QCoreApplication::processEvents();
    const unsigned sources = form.PortWatcher() ? form.PortWatcher()->Sources() : 0;
    std::printf("watcher sources:%s%s%s\n",
                sources & platform::DeviceWatcher::kFolderWatch ? " folder watch" : "",
                sources & platform::DeviceWatcher::kKernelEvents ? " kernel events" : "",
                sources & platform::DeviceWatcher::kPolling ? " polling" : "");

    std::vector<double> arrivals;
    std::vector<double> removals;
    const std::string link = devices / "ttyUSB0";
    for (int i = 0; i < runs; ++i) {
        auto since = Clock::now();
        std::filesystem::create_symlink("/dev/null", link);
        const double arrival = WaitForItems(form, 1, since);
        since = Clock::now();
        std::filesystem::remove(link);
        const double removal = WaitForItems(form, 0, since);
        if (arrival < 0 || removal < 0) {
            std::printf("run %d: the menu did not follow within 5 s\n", i + 1);
            return 1;
        }
        arrivals.push_back(arrival);
        removals.push_back(removal);
    }
    Print("arrival", arrivals);
    Print("removal", removals);
    form.close();
    return 0;
}
