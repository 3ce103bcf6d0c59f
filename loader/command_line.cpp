/*
 * Turns the command line into loader settings. CollectArguments drops empty entries after the
 * program's own, then runs ParseOptions on the process arguments and then on the sfxcmd words.
 * ParseOptions walks the leading dash entries, handling -x itself and passing every other letter
 * and value to Evaluation::Option, then gives each remaining entry to Evaluation::Argument. One
 * Evaluation per list carries -e's hold on the item names and the -i1 to -i3 lines gathered until
 * the options end.
 */
#include "loader/command_line.h"

#include "library/bootloader_files.h"
#include "library/command_words.h"
#include "loader/loader_config.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/port_path.h"
#include "platform/text.h"

#include <array>

namespace {

bool IsOptionEntry(const std::string& entry) {
    return !entry.empty() && entry.front() == '-';
}

// An overlong entry is passed over entirely: as an option it changes nothing, and as an argument
// it is never tried.
bool Overlong(const std::string& entry) {
    return entry.size() > kMaxCommandEntryLength;
}

// keepItems turns false after -e, so a later bootloader file argument keeps that name; noted holds
// the -i1 to -i3 texts by index until ParseOptions applies them.
struct Evaluation {
    TLoaderSettings& s;
    const std::string& programPath;
    bool keepItems = true;
    std::array<std::string, 3> noted{};

    void Option(char letter, const std::string& value) {
        const bool ignore = s.FIgnoreCmdLine;
        const char first = value.empty() ? '\0' : value.front();
        switch (letter) {
        case 'a':
            // "-a3" selects 3 and "-a" selects 1; the ".cfg" file is then read before the ".ini"
            // file.
            s.FAlternativeSettings = value.empty() ? 1 : platform::AtoL(value);
            ReadLoaderConfig(s, LoaderConfigPath(programPath, ".cfg"));
            ReadLoaderConfig(s, LoaderConfigPath(programPath, ".ini"));
            break;
        case 'b':
            if (const std::int32_t baud = platform::AtoL(value); baud != 0) {
                s.FBaudrate = baud;
            }
            break;
        case 'c':
            if (!ignore) {
                s.FCaption = value;
            }
            break;
        case 'e':
            if (!ignore) {
                s.FItemNames = {value};
                keepItems = false;
            }
            break;
        case 'f':
            s.FAutoConfirmation = platform::AtoL(value);
            break;
        case 'i':
            if (!ignore && first >= '1' && first <= '3') {
                // "-i2Go" stores "Go" at index 1; substr(1) drops the digit.
                noted[static_cast<std::size_t>(first - '1')] = value.substr(1);
            } else if (!ignore && first == '4') {
                s.FTurnOnLine = value.substr(1);
            }
            break;
        case 'm':
            // Only the first character counts: "-m1x" sets mode 1, while "-m3" leaves the mode
            // unchanged.
            if (first >= '0' && first <= '2') {
                s.FCfgMode = first - '0';
            }
            break;
        case 'q':
            if (!ignore) {
                if (value.empty()) {
                    s.FProtectPort = true;
                } else {
                    s.FPort = platform::PortNameFromPath(value);
                }
            }
            break;
        case 't':
            if (first == '2') {
                s.FStartPage = 2;
            }
            break;
        case 'u':
            s.FAutoUpdatePort = true;
            break;
        case 'y':
            if (!ignore) {
                const std::int32_t bits = platform::AtoL(value);
                // Bits are OR-ed into the current flags, so -y can set a flag but never clear one;
                // "-y5" sets stay on top and the forced foreground.
                s.FStayOnTop = s.FStayOnTop || (bits & 1) != 0;
                s.FLockSetForegroundWindow = s.FLockSetForegroundWindow || (bits & 2) != 0;
                s.FSetForegroundWindow = s.FSetForegroundWindow || (bits & 4) != 0;
            }
            break;
        case 'z':
            if (!ignore) {
                s.FNoRegistry = true;
            }
            break;
        default:
            break; // an upper-case, unknown or missing letter has no effect
        }
    }

    void Argument(const std::string& arg) {
        // Only a regular file is handed to the loader: opening a pipe would
        // wait for a writer, opening a serial device would wake the box.
        TBootloaderFiles files;
        // The short-circuit keeps Load from being called on anything but a regular file.
        if (platform::IsRegularFile(arg) && files.Load(arg)) {
            s.FItemPaths = {arg};
            // Names from the configuration are cleared since the item path is now the one argument
            // file, unless -e gave the name.
            if (keepItems) {
                s.FItemNames.clear();
            }
        } else if (IsConfigFile(s, arg)) {
            s.FCfgFile = arg;
        } else if (!ReadLoaderConfig(s, arg)) {
            s.FPort = platform::PortNameFromPath(arg);
        }
    }
};

} // namespace

void ParseOptions(TLoaderSettings& settings, const std::vector<std::string>& entries,
                  const std::string& programPath) {
    Evaluation e{settings, programPath};
    // Entry 0 is skipped: the program, or the first sfxcmd word.
    std::size_t i = 1;
    while (i < entries.size() && IsOptionEntry(entries[i])) {
        const std::string& entry = entries[i];
        // A bare "-" gives letter '\0', which Option ignores.
        const char letter = entry.size() >= 2 ? entry[1] : '\0';
        // -x takes the next entry whatever it looks like, also while ignored or overlong; "-xABC"
        // takes the next entry too, and a final -x takes nothing.
        if (letter == 'x') {
            if (i + 1 < entries.size()) {
                const std::string& port = entries[i + 1];
                if (!settings.FIgnoreCmdLine && !Overlong(port)) {
                    settings.FPort = platform::PortNameFromPath(port);
                }
                i += 2;
            } else {
                i += 1;
            }
            continue;
        }
        if (!Overlong(entry)) {
            // "-cHello" passes "Hello"; "-c" passes an empty value.
            e.Option(letter, entry.size() > 2 ? entry.substr(2) : std::string());
        }
        ++i;
    }
    // Once any of the three has text, all three are replaced: "-i2Go" alone gives the lines "",
    // "Go" and "".
    if (!e.noted[0].empty() || !e.noted[1].empty() || !e.noted[2].empty()) {
        settings.FTurnOffLine1 = e.noted[0];
        settings.FTurnOffLine2 = e.noted[1];
        settings.FTurnOffLine3 = e.noted[2];
    }
    // While the command line may not change the user's choices, its
    // arguments (files, a further configuration, the port) are skipped; a
    // configuration named by an argument may switch that on for the rest.
    for (; i < entries.size() && !settings.FIgnoreCmdLine; ++i) {
        if (!Overlong(entries[i])) {
            e.Argument(entries[i]);
        }
    }
}

void CollectArguments(TLoaderSettings& settings, const std::vector<std::string>& argv,
                      std::string_view sfxcmd, const std::string& programPath) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        // The program's own entry keeps its place even when empty, so that
        // the first argument is never taken for it.
        if (i == 0 || !argv[i].empty()) {
            entries.push_back(argv[i]);
        }
    }
    ParseOptions(settings, entries, programPath);
    // An overlong sfxcmd is ignored as a whole; otherwise its options run after the process
    // arguments.
    if (sfxcmd.size() <= kMaxSfxCmdLength) {
        ParseOptions(settings, SplitCommandWords(sfxcmd), programPath);
    }
}

void CollectProcessArguments(TLoaderSettings& settings, const std::vector<std::string>& argv,
                             const std::string& programPath) {
    const std::string sfxcmd = platform::EnvironmentValue("sfxcmd").value_or(std::string());
    CollectArguments(settings, argv, sfxcmd, programPath);
}
