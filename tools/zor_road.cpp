// zor_road PACKAGE SET PORT: ZOR's road for the demo and the screenshots,
// driven as a user drives it. ZOR's main window comes up as PACKAGE/zor
// started with SET (on the offscreen platform when QT_QPA_PLATFORM says so),
// the user picks PORT in the port menu and presses F9; ZOR starts
// PACKAGE/torvik.bin, whose wizard runs as the package's torvik.cfg says.
// Once TORVIK has ended and ZOR has unlocked itself, the window is closed
// with File > Exit. Prints what happened and TORVIK's exit code; the exit
// code is 0 when TORVIK ended with 0 and ZOR unlocked, else 1. A message box
// of ZOR's is printed and closed.
#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "platform/c_locale.h"
#include "platform/child_signal.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "tools/zor_driving.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class LoaderEnd : public zor::LoaderListener {
public:
    void LoaderEnded(const platform::ProcessResult& result) override {
        code_ = result.started && result.exited ? result.exitCode : -1;
        ended_ = true;
    }
    bool Ended() const { return ended_; }
    int Code() const { return code_; }

private:
    std::atomic<bool> ended_{false};
    std::atomic<int> code_{-1};
};

// A message box ZOR shows is printed and closed, as a user would close it,
// so that the road never waits for a box nobody sees.
class PrintedBoxes : public platform::MessageBoxService {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        std::printf("zor shows a box \"%s\": %s\n", request.caption.c_str(), request.text.c_str());
        return platform::DismissAnswer(request.buttons);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zor_road PACKAGE SET PORT\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::RestoreDefaultChildSignal();
    const std::string zor = platform::AbsolutePath(std::string(argv[1]) + "/zor");
    const std::string set = platform::AbsolutePath(argv[2]);
    const std::string port = argv[3];
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    platform::UseCNumericLocale();
    platform::SetProgramStrings(&forms::ZorStrings());
    PrintedBoxes boxes;
    platform::SetMessageBoxService(&boxes);

    auto form = std::make_unique<zor::TMainForm>(TStartArguments{{zor, set}, zor});
    if (!tools::ShowUp(*form)) {
        std::printf("zor: the window did not come up\n");
        return 1;
    }
    // To the left, out of the way of TORVIK's wizard, which comes up centred.
    form->move(40, 40);
    if (!tools::Activate(*form)) {
        std::printf("zor: the window did not become active\n");
        return 1;
    }
    std::printf("zor: window up with %s\n", form->CurrentFile().c_str());
    if (!tools::ChoosePort(*form, port)) {
        std::printf("zor: the port menu does not list %s\n", port.c_str());
        return 1;
    }
    LoaderEnd loader;
    form->SetProgrammingObserver(&loader);
    const auto t0 = Clock::now();
    tools::PressF9(*form);
    if (!form->ProgrammingRunning()) {
        std::printf("zor: F9 started nothing\n");
        return 1;
    }
    std::printf("zor: F9 on port %s: torvik.bin started, Exit %s, Program %s\n", port.c_str(),
                form->Controls().Exit->isEnabled() ? "enabled" : "disabled",
                form->Controls().Program->isEnabled() ? "enabled" : "disabled");
    std::fflush(stdout);

    const bool unlocked = tools::WaitUntilUnlocked(*form, std::chrono::minutes(5));
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!unlocked) {
        std::printf("zor: still locked after 5 minutes\n");
        return 1;
    }
    std::printf("torvik.bin: exit code %d\n", loader.Code());
    std::printf("zor: unlocked %.1f s after F9 (Exit %s)\n", seconds,
                form->Controls().Exit->isEnabled() ? "enabled" : "disabled");
    form->SetProgrammingObserver(nullptr);
    form->Controls().Exit->trigger();
    QCoreApplication::processEvents();
    std::printf("zor: window closed with File > Exit\n");
    return loader.Ended() && loader.Code() == 0 ? 0 : 1;
}
