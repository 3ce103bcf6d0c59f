// zor_sim_box: a simulated ZOR box on a pseudo-terminal, for trying the
// programs by hand. It makes a device folder with one port in it, prints
//   ZOR_DEV_DIR=<folder> port=<name>
// and answers on that port until it gets SIGINT or SIGTERM; then it prints
// what it was sent and, with --dump, writes every page it stored into a
// file. zor_sim_box --help tells every option.
#include "library/bootloader_file.h"
#include "platform/serial.h"
#include "sim/pty_pair.h"
#include "sim/sim_box.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Usage prints this to stderr for a wrong command line. --help prints it to stdout, followed by
// kHelp.
constexpr char kUsage[] =
    "usage: zor_sim_box [--port NAME] [--bootloader LINE] [--device LINE]\n"
    "       [--firmware-name LINE] [--firmware LINE] [--awake]\n"
    "       [--refuse LETTERS] [--silent LETTERS] [--late LETTER=MS]\n"
    "       [--ignore-handshakes N] [--refuse-handshakes N]\n"
    "       [--prompt-interval MS] [--vanish-after BYTES] [--dump FILE]\n"
    "       [--parameters FILE] [--reports] [--report-pause MS]\n"
    "       [--report-cycles N] [--report-kinds LETTERS] [--report-line TEXT]\n"
    "       [--bad-checksum LETTERS] [--overlong-line N]\n"
    "       [--unknown-tags LETTERS] [--line-ends crlf|lf|cr|mixed]\n"
    "       [--vanish-after-cycles N]\n"
    "       zor_sim_box --help\n";

// Shown only with --help. Apart from the port's default, which main sets, the defaults this text
// quotes are not set in this file.
constexpr char kHelp[] =
    "\n"
    "A simulated ZOR box on a pseudo-terminal. It makes a device folder with one\n"
    "port in it, prints \"ZOR_DEV_DIR=<folder> port=<name>\" and answers the\n"
    "bootloader link on that port until it gets SIGINT (Ctrl-C) or SIGTERM; then\n"
    "it prints the command letters it took, the blocks and pages it stored, the\n"
    "bytes each way and its line speed. Point a program at the box by setting\n"
    "ZOR_DEV_DIR to the folder and choosing the port.\n"
    "\n"
    "Options:\n"
    "  --port NAME              the port's name in the device folder (default\n"
    "                           ttySIM0; 1 to 10 characters, no \"/\", not \".\" or \"..\")\n"
    "  --bootloader LINE        the reply to B, the bootloader version\n"
    "                           (default \"RTBL V1.2.3.4\")\n"
    "  --device LINE            the reply to C, the device information\n"
    "                           (default \"R M12 H3 F1 V2 D0 C1 I0 N1f4 T7\")\n"
    "  --firmware-name LINE     the reply to D, the firmware's name (default \"RZOR\")\n"
    "  --firmware LINE          the reply to E, the firmware's values\n"
    "                           (default \"R A1 F2 V1.a.3 B4 D5\")\n"
    "  --awake                  prompt at once, without waiting for the wake-up letters\n"
    "  --refuse LETTERS         answer each of these command letters with \"E refused\"\n"
    "  --silent LETTERS         leave each of these command letters unanswered\n"
    "  --late LETTER=MS         answer this command letter with \"R\", MS ms late\n"
    "  --ignore-handshakes N    give the first N handshake answers (A) no reply;\n"
    "                           the box falls asleep again after each\n"
    "  --refuse-handshakes N    answer the first N handshakes with \"E busy\"; the\n"
    "                           box then waits for the keep-alive z\n"
    "  --prompt-interval MS     time between two prompts \">\" (default 20)\n"
    "  --vanish-after BYTES     the port goes away after the box has received\n"
    "                           BYTES bytes, like an adapter pulled out\n"
    "  --dump FILE              on exit, write every page the box stored into FILE,\n"
    "                           one line a page, by command letter and page number:\n"
    "                             <L or N> <page number, 4 hex digits> <256 bytes as\n"
    "                             512 lowercase hex digits>\n"
    "                           (L firmware, N data; the same page written twice is\n"
    "                           there once, with its last contents)\n"
    "  --parameters FILE        the parameter page (0xDD) the box holds until it is\n"
    "                           programmed: the one in FILE's data section (a data\n"
    "                           file as sennox writes it); default: a road bike's\n"
    "                           four-cylinder set with gear shift flash\n"
    "  --help                   this text\n"
    "\n"
    "LINE is a whole reply without its line end; a reply that begins with R\n"
    "accepts, one that begins with E refuses and carries the box's error text.\n"
    "\n"
    "The command letters that --refuse, --silent and --late take:\n"
    "  B  bootloader version          C  device information\n"
    "  D  firmware name               E  firmware values\n"
    "  S  switch to 9600 baud         T  switch to 57600 baud\n"
    "  U  switch to 115200 baud       V  switch to 230400 baud\n"
    "  R  confirm the speed switch    J  announce a firmware or data block\n"
    "  I  announce any other block    L  a firmware block (after its text)\n"
    "  N  a data block (after its text)\n"
    "  X  end of a section            A  go on to the data (after X; the\n"
    "                                    handshake's A is not affected)\n"
    "  Z  finish                      Y  leave the bootloader\n"
    "\n"
    "Report mode. With --reports the box's firmware runs: it sends its report\n"
    "lines at 57600 baud, paced as on a real line, cycle after cycle without a\n"
    "pause, whether anyone listens or not (ZOR's \"Read settings from ZOR box\"\n"
    "reads them). A cycle is one line of each kind, in this order:\n"
    "  ?T<cycle number>*CS           ?M<identity: M H F V D I N C T>*CS\n"
    "  ?A<firmware: A F V B D>*CS    ?N<firmware name>*CS\n"
    "  ?C<comment>*CS                ?<settings description>*CS (begins with S)\n"
    "each ended by CR LF. CS is the checksum: the sum of the bytes before \"*\"\n"
    "plus their number, modulo 256, in two hexadecimal digits. The identity and\n"
    "the firmware are those of --device, --firmware-name and --firmware; the\n"
    "comment and the description are those of the parameter page the box\n"
    "holds. The bootloader still listens at 9600 baud: a host that sends the\n"
    "wake-up letters finds it as at a box switched on; once the host has\n"
    "programmed it and sent Y the box reports again, with the new parameters.\n"
    "Without --reports the box is silent until it is woken.\n"
    "  --reports                the firmware reports\n"
    "  --report-pause MS        a pause of MS ms after each cycle\n"
    "  --report-cycles N        the box falls silent after N cycles\n"
    "  --report-kinds LETTERS   the lines of a cycle, in order (default TMANCS)\n"
    "  --report-line TEXT       send TEXT (tag letter first) in place of the box's\n"
    "                           own line of that kind; may be given again\n"
    "  --bad-checksum LETTERS   the lines of these kinds carry a wrong checksum\n"
    "  --overlong-line N        each cycle begins with a line of N characters before\n"
    "                           its line end (more than 254 is too long for ZOR)\n"
    "  --unknown-tags LETTERS   each cycle begins with a line of each of these tags\n"
    "  --line-ends KIND         crlf (default), lf, cr, or mixed (CR LF, LF, CR,\n"
    "                           LF CR and CR CR LF in turn)\n"
    "  --vanish-after-cycles N  the port goes away after N cycles\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, and for --help; 2 for a wrong\n"
    "command line; 1 when the port or the dump file cannot be made, or the\n"
    "parameters file holds no page 0xDD.\n";

// Returns 2 so that each parser branch can end with "return Usage();" and exit with the
// wrong-command-line status.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Writes every stored page, firmware ('L') first, then data ('N'), each by
// page number. False when the file cannot be written.
bool DumpPages(sim::BoxProtocol& protocol, const std::string& path) {
    // Opening with "w" empties any existing file. When the open fails, nothing is written and the
    // caller reports the path.
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    // Each line is the letter, the page as four hex digits, a space and then every byte as two
    // lowercase hex digits, so data page 0x1f starts "N 001f ".
    for (const char command : {'L', 'N'}) {
        for (const auto& [page, bytes] : protocol.Pages(command)) {
            std::fprintf(out, "%c %04x ", command, static_cast<unsigned>(page));
            for (const std::uint8_t b : bytes) {
                std::fprintf(out, "%02x", b);
            }
            std::fputc('\n', out);
        }
    }
    // ferror catches a write that already failed, and fclose catches a failure while flushing what
    // is still buffered. Both must succeed for the dump to count as written.
    const bool written = std::ferror(out) == 0;
    return std::fclose(out) == 0 && written;
}

// Accepts only text that is a whole decimal number up to 4294967295. end == text rejects an empty
// string or one with no digits, *end != 0 rejects trailers as in "20ms", and the bound rejects
// values an unsigned long holds but uint32_t cannot. On failure *out is left as it was.
bool ParseCount(const char* text, std::uint32_t* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != 0 || v > 0xFFFFFFFFul) {
        return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// The parameter page of a data file's data section; false when it has none.
bool LoadParameterPage(const std::string& path, std::vector<std::uint8_t>* page) {
    // A file that cannot be loaded gives the same false as one without the page, so main prints
    // one message for both cases.
    TBootloaderFile file;
    if (!file.Load(path)) {
        return false;
    }
    // Only data blocks are searched. The first block with the parameter page wins, and exactly
    // kPageSize bytes are copied from its data.
    for (const s_BL_Block& block : file.DataBlocks) {
        if (block.page == sim::kParameterPage) {
            page->assign(block.data, block.data + kPageSize);
            return true;
        }
    }
    return false;
}

} // namespace

// Parses every option in one pass, then checks the port name and loads the parameter page. After
// that it blocks the signals, makes the pseudo-terminal, configures and starts the box, and waits
// for a signal. Finally it stops the box and prints or dumps what the box recorded.
int main(int argc, char** argv) {
    std::string port = "ttySIM0";
    sim::BoxConfig config;
    std::string refuse, silent, dump, parameters;
    char lateLetter = 0;
    // n is scratch space shared by the counted options. lateMs and vanishAfter are kept apart
    // because they are applied only after the box exists.
    std::uint32_t lateMs = 0, vanishAfter = 0, n = 0;
    // A repeated option overwrites the earlier value, so "--port A --port B" uses B. --report-line
    // instead collects one text per tag letter.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The options without a value are tested before this check, so every later branch may read
        // argv[i + 1]. An option that needs a value but comes last on the line ends in Usage.
        const bool hasValue = i + 1 < argc;
        // Options after --help are not checked at all.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--awake") {
            config.awake = true;
        } else if (arg == "--reports") {
            config.reports.on = true;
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
        } else if (arg == "--dump") {
            dump = argv[++i];
        } else if (arg == "--refuse") {
            refuse = argv[++i];
        } else if (arg == "--silent") {
            silent = argv[++i];
        } else if (arg == "--late") {
            // The value is a letter, '=' and a decimal number: "B=500" sets lateLetter to 'B' and
            // lateMs to 500. "B500" fails the '=' test, and "B=" fails the length test.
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
        } else if (arg == "--parameters") {
            parameters = argv[++i];
        } else if (arg == "--report-pause" && ParseCount(argv[i + 1], &n)) {
            config.reports.pauseMs = n;
            ++i;
        } else if (arg == "--report-cycles" && ParseCount(argv[i + 1], &n)) {
            config.reports.cycles = n;
            ++i;
        } else if (arg == "--report-kinds") {
            config.reports.kinds = argv[++i];
        } else if (arg == "--report-line" && argv[i + 1][0] != 0) {
            config.reports.text[argv[i + 1][0]] = argv[i + 1];
            ++i;
        } else if (arg == "--bad-checksum") {
            config.reports.badChecksums = argv[++i];
        } else if (arg == "--overlong-line" && ParseCount(argv[i + 1], &n)) {
            config.reports.overlongLine = n;
            ++i;
        } else if (arg == "--unknown-tags") {
            config.reports.unknownTags = argv[++i];
        } else if (arg == "--line-ends") {
            const std::string kind = argv[++i];
            if (kind == "crlf" || kind == "lf" || kind == "cr") {
                config.reports.lineEnd = kind == "crlf" ? "\r\n" : kind == "lf" ? "\n" : "\r";
            } else if (kind == "mixed") {
                // With mixed, lineEnd keeps its previous value and only the flag is set.
                config.reports.mixedLineEnds = true;
            } else {
                return Usage();
            }
        } else if (arg == "--vanish-after-cycles" && ParseCount(argv[i + 1], &n)) {
            config.reports.vanishAfterCycles = n;
            ++i;
        } else {
            return Usage();
        }
    }

    // The port is a name in the device folder, as the serial layer takes
    // it: "../name" or "a/b" would put the port somewhere else.
    if (!platform::IsValidPortName(port)) {
        std::fprintf(stderr,
                     "zor_sim_box: \"%s\" is no port name (1 to %zu characters, no \"/\")\n",
                     port.c_str(), platform::kMaxPortNameLength);
        // A bad name exits with 2, as for any other wrong command line, before anything has been
        // created.
        return 2;
    }

    // Loading the parameter page before the pseudo-terminal is made means a bad file exits with 1
    // without leaving a port behind.
    if (!parameters.empty() && !LoadParameterPage(parameters, &config.parameterPage)) {
        std::fprintf(stderr, "zor_sim_box: %s holds no parameter page 0x%X\n", parameters.c_str(),
                     static_cast<unsigned>(sim::kParameterPage));
        return 1;
    }

    // Block the signals before the box's thread starts, so that only
    // sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, which is why this comes before the
    // SimBox is constructed and started.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<sim::PtyPair> ptyPair;
    // PtyPair reports failure by throwing. Its message is printed and the exit status is 1, as
    // kHelp states for a port that cannot be made.
    try {
        ptyPair = std::make_unique<sim::PtyPair>(port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zor_sim_box: %s\n", e.what());
        return 1;
    }
    sim::PtyPair& pty = *ptyPair;
    // The lambda closes the master side and removes the port's link; it is handed to the box for
    // making the port go away. It captures pty by reference, which holds because ptyPair is
    // declared before box and is therefore destroyed after it.
    sim::SimBox box(pty.Master(), pty.Slave(), config, [&pty] {
        pty.CloseMaster();
        pty.RemoveLink();
    });
    // The overrides are installed before Start, so the very first command already meets them. The
    // lambda returns a value because With passes its result back, which the dump at the end relies
    // on.
    box.With([&](sim::BoxProtocol& p) {
        // Overrides are installed in the order refuse, silent, late. A letter named in several of
        // these options therefore gets the last one installed.
        for (char c : refuse) {
            p.Override(c, sim::Reply::Error(" refused"));
        }
        for (char c : silent) {
            p.Override(c, sim::Reply::Silence());
        }
        if (lateLetter != 0) {
            // A late reply is an accepting "R" that carries the delay from --late.
            sim::Reply late = sim::Reply::Line("R");
            late.lateMs = lateMs;
            p.Override(lateLetter, late);
        }
        return 0;
    });
    // Zero means the option was not given, so "--vanish-after 0" behaves like no option at all.
    if (vanishAfter != 0) {
        box.DisappearAfter(vanishAfter);
    }
    // stdout is fully buffered when it is a pipe. The flush gets the folder and the port to a
    // script reading this line before the box starts answering.
    std::printf("ZOR_DEV_DIR=%s port=%s\n", platform::DeviceFolder().c_str(),
                pty.PortName().c_str());
    std::fflush(stdout);
    box.Start();
    int signal = 0;
    // Waits here until SIGINT or SIGTERM arrives. Which of the two came is not used: both lead to
    // the same shutdown and exit status 0.
    sigwait(&signals, &signal);
    // The box is stopped before its counters and pages are read, so the figures printed no longer
    // change.
    box.Stop();
    box.With([](sim::BoxProtocol& p) {
        std::printf("commands: %s\nblocks: %zu (firmware pages %zu, data pages %zu)\n",
                    p.Commands().c_str(), p.Blocks().size(), p.Pages('L').size(),
                    p.Pages('N').size());
        // The report-cycle count is printed only in report mode.
        if (p.Config().reports.on) {
            std::printf("report cycles: %llu\n", static_cast<unsigned long long>(p.ReportCycles()));
        }
        return 0;
    });
    std::printf("bytes in %llu, out %llu, box at %u baud\n",
                static_cast<unsigned long long>(box.BytesIn()),
                static_cast<unsigned long long>(box.BytesOut()), box.Baud());
    // The dump runs after Stop, so it holds every page stored up to the signal. A failed write
    // exits with 1 after the summary has already been printed.
    if (!dump.empty()) {
        if (!box.With([&](sim::BoxProtocol& p) { return DumpPages(p, dump); })) {
            std::fprintf(stderr, "zor_sim_box: cannot write %s\n", dump.c_str());
            return 1;
        }
        std::printf("pages written to %s\n", dump.c_str());
    }
    std::fflush(stdout);
    return 0;
}
