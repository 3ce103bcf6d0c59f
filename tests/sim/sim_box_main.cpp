// zor_sim_box: a simulated ZOR box on a pseudo-terminal, for trying the
// programs by hand. It makes a device folder with one port in it, prints
//   ZOR_DEV_DIR=<folder> port=<name>
// and answers on that port until it gets SIGINT or SIGTERM; then it prints
// what it was sent.
//
//   zor_sim_box [--port NAME] [--bootloader LINE] [--device LINE]
//               [--firmware-name LINE] [--firmware LINE] [--awake]
//               [--refuse LETTERS] [--silent LETTERS] [--late LETTER=MS]
//               [--ignore-handshakes N] [--refuse-handshakes N]
//               [--prompt-interval MS] [--vanish-after BYTES]
//
// LINE is a whole reply without its line end (such as "RTBL V1.2.3.4").
// --refuse answers each of the command letters with "E refused"; --silent
// leaves them unanswered; --late answers one letter MS milliseconds late.
#include "platform/serial.h"
#include "tests/sim/pty_pair.h"
#include "tests/sim/sim_box.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zor_sim_box [--port NAME] [--bootloader LINE] [--device LINE]\n"
                         "       [--firmware-name LINE] [--firmware LINE] [--awake]\n"
                         "       [--refuse LETTERS] [--silent LETTERS] [--late LETTER=MS]\n"
                         "       [--ignore-handshakes N] [--refuse-handshakes N]\n"
                         "       [--prompt-interval MS] [--vanish-after BYTES]\n");
    return 2;
}

bool ParseCount(const char* text, std::uint32_t* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != 0 || v > 0xFFFFFFFFul) {
        return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string port = "ttySIM0";
    sim::BoxConfig config;
    std::string refuse, silent;
    char lateLetter = 0;
    std::uint32_t lateMs = 0, vanishAfter = 0, n = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--awake") {
            config.awake = true;
        } else if (!hasValue) {
            return Usage();
        } else if (arg == "--port") {
            port = argv[++i];
        } else if (arg == "--bootloader") {
            config.identity.bootloader = argv[++i];
        } else if (arg == "--device") {
            config.identity.deviceInfo = argv[++i];
        } else if (arg == "--firmware-name") {
            config.identity.firmwareName = argv[++i];
        } else if (arg == "--firmware") {
            config.identity.firmwareInfo = argv[++i];
        } else if (arg == "--refuse") {
            refuse = argv[++i];
        } else if (arg == "--silent") {
            silent = argv[++i];
        } else if (arg == "--late") {
            const char* v = argv[++i];
            if (std::strlen(v) < 3 || v[1] != '=' || !ParseCount(v + 2, &lateMs)) {
                return Usage();
            }
            lateLetter = v[0];
        } else if (arg == "--ignore-handshakes" && ParseCount(argv[i + 1], &n)) {
            config.ignoreHandshakes = static_cast<int>(n);
            ++i;
        } else if (arg == "--refuse-handshakes" && ParseCount(argv[i + 1], &n)) {
            config.refuseHandshakes = static_cast<int>(n);
            ++i;
        } else if (arg == "--prompt-interval" && ParseCount(argv[i + 1], &n)) {
            config.promptIntervalMs = n;
            ++i;
        } else if (arg == "--vanish-after" && ParseCount(argv[i + 1], &vanishAfter)) {
            ++i;
        } else {
            return Usage();
        }
    }

    // Block the signals before the box's thread starts, so that only
    // sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::PtyPair pty(port);
    sim::SimBox box(pty.Master(), pty.Slave(), config, [&pty] {
        pty.CloseMaster();
        pty.RemoveLink();
    });
    box.With([&](sim::BoxProtocol& p) {
        for (char c : refuse) {
            p.Override(c, sim::Reply::Error(" refused"));
        }
        for (char c : silent) {
            p.Override(c, sim::Reply::Silence());
        }
        if (lateLetter != 0) {
            sim::Reply late = sim::Reply::Line("R");
            late.lateMs = lateMs;
            p.Override(lateLetter, late);
        }
        return 0;
    });
    if (vanishAfter != 0) {
        box.DisappearAfter(vanishAfter);
    }
    std::printf("ZOR_DEV_DIR=%s port=%s\n", platform::DeviceFolder().c_str(),
                pty.PortName().c_str());
    std::fflush(stdout);
    box.Start();
    int signal = 0;
    sigwait(&signals, &signal);
    box.Stop();
    box.With([](sim::BoxProtocol& p) {
        std::printf("commands: %s\nblocks: %zu (firmware pages %zu, data pages %zu)\n",
                    p.Commands().c_str(), p.Blocks().size(), p.Pages('L').size(),
                    p.Pages('N').size());
        return 0;
    });
    std::printf("bytes in %llu, out %llu, box at %u baud\n",
                static_cast<unsigned long long>(box.BytesIn()),
                static_cast<unsigned long long>(box.BytesOut()), box.Baud());
    return 0;
}
