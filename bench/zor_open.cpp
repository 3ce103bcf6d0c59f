// Showing a parameter set in ZOR's window against reading it: for the
// example sets and for a set padded to near the 1 MiB that the readers
// accept, the median time of the model's read of the file
// (paramset::ReadParameterFile) and of the window's part, from
// BlockToEditors until the window is idle again (its repaint done; the
// share of BlockToEditors itself in brackets), and their ratio. The real
// window, on the offscreen platform unless a display is named; each timed
// show follows the show of a new set, so that every editor changes.
//
// Run: build/bench/zor_open [rounds] (default 200).
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "paramset/parameter_set_reader.h"
#include "platform/c_locale.h"
#include "platform/string_table.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the window's events until it has nothing more to do.
void UntilIdle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// The example set, then a section of notes that the reader passes over,
// up to just below 1 MiB.
std::string PaddedSet(const std::string& example) {
    std::string text = tools::ReadFile(example) + "\r\n[Notes]\r\n";
    const std::size_t limit = 1024 * 1024 - 64;
    for (long line = 0; text.size() < limit - 80; ++line) {
        text += "Note" + std::to_string(line) + "=" + std::string(60, 'n') + "\r\n";
    }
    return text;
}

void Measure(zor::TMainForm& form, const std::string& name, const std::string& path, int rounds) {
    paramset::ParameterBlock fresh;
    paramset::InitParameterBlock(fresh);
    std::vector<double> model;
    std::vector<double> window;
    std::vector<double> mapped;
    paramset::ParameterSet set;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        if (!paramset::ReadParameterFile(set, path)) {
            std::printf("%-22s does not read as a parameter set\n", name.c_str());
            return;
        }
        model.push_back(Micros(Clock::now() - start));

        form.BlockToEditors(fresh);
        UntilIdle();
        start = Clock::now();
        form.BlockToEditors(set.Block);
        mapped.push_back(Micros(Clock::now() - start));
        UntilIdle();
        window.push_back(Micros(Clock::now() - start));
    }
    struct stat st {};
    stat(path.c_str(), &st);
    const double m = Median(model);
    const double w = Median(window);
    std::printf("%-22s %9lld bytes  read %9.1f us  window %8.1f us (%8.1f us of it "
                "BlockToEditors)  window/read %6.2f\n",
                name.c_str(), static_cast<long long>(st.st_size), m, w, Median(mapped), w / m);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tools::TempDir home;
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    unsetenv("sfxcmd");
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());

    const char* source = std::getenv("ZOR_SOURCE_DIR");
    const std::string examples = std::string(source != nullptr ? source : ".") + "/examples/";
    const std::string program = home / "zor";
    zor::TMainForm form({{program}, program});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 20000)) {
        std::printf("the window did not appear\n");
        return 1;
    }
    UntilIdle();
    // The expert level: every panel is shown and painted.
    form.Controls().Expert->trigger();
    UntilIdle();

    std::printf("median of %d rounds (window: BlockToEditors until idle)\n", rounds);
    for (const char* name : {"road-bike-gsf.ini", "road-bike-rbd.ini", "gear-lever.ini"}) {
        Measure(form, name, examples + name, rounds);
    }
    const std::string padded = home / "padded.ini";
    tools::WriteFile(padded, PaddedSet(examples + "gear-lever.ini"));
    Measure(form, "gear-lever padded", padded, std::max(1, rounds / 10));
    return 0;
}
