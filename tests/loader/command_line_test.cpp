// TORVIK's command line and "sfxcmd" applied to the settings that the
// configuration beside the program gave, with real files in a temporary
// folder: bootloader files, archives, parameter-set files, configurations,
// pipes and folders.
#include "forms/torvik_strings.h"
#include "library/bootloader_files.h"
#include "loader/command_line.h"
#include "loader/loader_config.h"
#include "loader/loader_defaults.h"
#include "loader/start_settings.h"
#include "tests/loader/settings_dump.h"
#include "tests/support/scoped_strings.h"
#include "tools/bootloader_fixtures.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using loader_test::Dump;
using Args = std::vector<std::string>;

namespace {

const std::string kId(kLoaderConfigId);
// kHead starts every configuration file below: a Settings section whose Id is the loader's
// configuration Id.
const std::string kHead = "[Settings]\nId=" + kId + "\n";
// What the configuration beside the program says in every case: parameter
// sets are files with this Id in section Settings (as ZOR writes them).
const std::string kProgramCfg = kHead + "CfgIdSection=Settings\nCfgId={5B0AC6D2-ZOR-SET}\n";

// Builds under a temporary root a prog folder for the program's configuration and a files folder
// of inputs. It also builds a dev folder that ZOR_DEV_DIR points to while a test runs.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "prog");
        fs::create_directories(root_ / "files" / "folder");
        fs::create_directories(root_ / "dev" / "serial" / "by-id");
        // A relative link from dev/serial/by-id to dev/ttyUSB0, which is never created. The rows
        // still expect the port name ttyUSB0 from the link alone.
        fs::create_symlink("../../ttyUSB0", root_ / "dev" / "serial" / "by-id" / "usb-box");
        // The old ZOR_DEV_DIR is saved so that TearDown can restore or unset it, since the
        // variable is shared by the whole process.
        const char* dev = std::getenv("ZOR_DEV_DIR");
        hadDev_ = dev != nullptr;
        oldDev_ = hadDev_ ? dev : "";
        setenv("ZOR_DEV_DIR", (root_ / "dev").c_str(), 1);

        // Its path fixes where torvik.cfg and torvik.ini are read from, beside it in prog.
        tools::WriteFile(program_, "");
        Put("fw.bin", tools::Bytes(tools::MakeFirmware({.name = "fw"})));
        Put("fw2.bin", tools::Bytes(tools::MakeFirmware({.name = "fw2"})));
        Put("fw 3.bin", tools::Bytes(tools::MakeData({.pages = {0xE00}})));
        TBootloaderFiles two;
        two.push_back(tools::MakeFirmware({.name = "in archive"}));
        two.push_back(tools::MakeData({.pages = {0xE01}}));
        ASSERT_TRUE(two.Save(File("arch.bin")));
        // A parameter set written with CRLF line ends and its Id in lower case. The rows expect it
        // to be taken as the set named by kProgramCfg's upper-case CfgId.
        Put("ZOR1234.tmp", "[Settings]\r\nId={5b0ac6d2-zor-set}\r\nMode=1\r\n");
        Put("other.cfg", kHead + "Caption(Cfg)=Other *\nStayOnTop=1\n");
        Put("not-a-set.ini", "[Settings]\nId={5B0AC6D2-OTHER}\n");
        Put("bad.bin", "no bootloader file");
        // A named pipe: opening it for reading would block until a writer appears, and a row
        // expects the command line never to open it.
        ASSERT_EQ(mkfifo(File("pipe").c_str(), 0600), 0);
    }
    void TearDown() override {
        if (hadDev_) {
            setenv("ZOR_DEV_DIR", oldDev_.c_str(), 1);
        } else {
            unsetenv("ZOR_DEV_DIR");
        }
    }
    void Put(const std::string& name, const std::string& bytes) {
        tools::WriteFile(root_ / "files" / name, bytes);
    }
    std::string File(const std::string& name) const { return (root_ / "files" / name).string(); }
    std::string Dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

    // The settings as the wizard has them before the command line: defaults,
    // then torvik.cfg (kProgramCfg followed by cfgBody) and torvik.ini.
    TLoaderSettings BeforeCommandLine(const std::string& cfgBody) {
        // The file is rewritten for each row, so one row's cfgBody never reaches the next.
        // torvik.ini is not written here, so in these tests only .cfg supplies values.
        tools::WriteFile(root_ / "prog" / "torvik.cfg", kProgramCfg + cfgBody);
        TLoaderSettings s;
        SetLoaderDefaults(s);
        ReadLoaderConfig(s, LoaderConfigPath(program_, ".cfg"));
        ReadLoaderConfig(s, LoaderConfigPath(program_, ".ini"));
        return s;
    }

    // Members are initialised in declaration order: root_ needs temp_ and program_ needs root_, so
    // these lines must keep their order.
    test_support::ScopedProgramStrings strings_{&forms::TorvikStrings()};
    tools::TempDir temp_;
    const fs::path root_{temp_.Path()};
    const std::string program_{(root_ / "prog" / "torvik.bin").string()};
    bool hadDev_ = false;
    std::string oldDev_;
};

using Change = std::function<void(TLoaderSettings&)>;

// expected edits a copy of the settings from before the command line into what the command line
// should yield; when it is empty, nothing may change.
struct Row {
    std::string what;
    Args args;          // after the program's own entry
    std::string sfxcmd; // "" for none
    std::string cfgBody = "";
    Change expected = {}; // applied to the settings before the command line
};

// Each row starts from freshly read settings, so rows never see each other's changes. Comparing
// Dump strings checks every field at once and prints both on failure.
void RunRows(const std::vector<Row>& rows,
             const std::function<TLoaderSettings(const std::string&)>& before,
             const std::string& program) {
    for (const Row& row : rows) {
        TLoaderSettings actual = before(row.cfgBody);
        TLoaderSettings expected = actual;
        if (row.expected) {
            row.expected(expected);
        }
        Args argv{program};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        CollectArguments(actual, argv, row.sfxcmd, program);
        EXPECT_EQ(Dump(actual), Dump(expected)) << row.what;
    }
}

TEST_F(CommandLineTest, OptionsAndArguments) {
    const std::string fw = File("fw.bin"), fw2 = File("fw2.bin"), arch = File("arch.bin");
    const std::string set = File("ZOR1234.tmp"), other = File("other.cfg");
    // A configuration body whose File key points at an [Images] section of two entries; a
    // bootloader-file argument replaces this list.
    const std::string items =
        "File=[Images]\n[Images]\nOne=" + File("fw.bin") + "\nTwo=" + fw2 + "\n";
    // Worked cases: -y5 sets two flags because 5 = 1 + 4, -y2 sets the third, and -y0 clears
    // nothing. -t25 reads only its first digit, giving page 2. The sfxcmd rows at the end are 7 +
    // 32761 = 32768 characters, which is used, and 7 + 40000 = 40007, which is ignored.
    const std::vector<Row> rows = {
        {"the program alone", {}, ""},
        {"ZOR's command line",
         {"-z", "-q", "-x", "ttyUSB0", set},
         "",
         "",
         [&](TLoaderSettings& s) {
             // -z sets FNoRegistry and a bare -q sets FProtectPort. -x takes the next entry as the
             // port, and the parameter-set file becomes FCfgFile.
             s.FNoRegistry = s.FProtectPort = true;
             s.FPort = "ttyUSB0";
             s.FCfgFile = set;
         }},
        {"ZOR's command line with -u and a by-id link",
         {"-z", "-q", "-u", "-x", Dev("serial/by-id/usb-box"), set},
         "",
         "",
         [&](TLoaderSettings& s) {
             // -x given the by-id link under ZOR_DEV_DIR still yields the bare device name the
             // link points to.
             s.FNoRegistry = s.FProtectPort = s.FAutoUpdatePort = true;
             s.FPort = "ttyUSB0";
             s.FCfgFile = set;
         }},
        {"a bootloader file replaces the item list",
         {fw2},
         "",
         items,
         [&](TLoaderSettings& s) {
             // The two items from the configuration's [Images] section give way to the one
             // argument, and with no -e the names list ends empty.
             s.FItemNames.clear();
             s.FItemPaths = {fw2};
         }},
        {"-e keeps its name for the bootloader file",
         {"-eMy box", fw},
         "",
         items,
         [&](TLoaderSettings& s) {
             s.FItemNames = {"My box"};
             s.FItemPaths = {fw};
         }},
        {"-e alone",
         {"-eMy box"},
         "",
         items,
         [&](TLoaderSettings& s) { s.FItemNames = {"My box"}; }},
        {"an archive", {arch}, "", "", [&](TLoaderSettings& s) { s.FItemPaths = {arch}; }},
        {"the last bootloader file counts",
         {fw, fw2},
         "",
         "",
         [&](TLoaderSettings& s) { s.FItemPaths = {fw2}; }},
        {"a further configuration",
         {other},
         "",
         "",
         [&](TLoaderSettings& s) {
             s.FCaptionCfg = "Other *";
             s.FStayOnTop = true;
             s.FCfgId = s.FCfgIdSection = ""; // "always" keys of the last file
         }},
        {"a file that is none of these is a port name",
         {File("bad.bin")},
         "",
         "",
         [&](TLoaderSettings& s) { s.FPort = File("bad.bin"); }},
        {"a foreign parameter set is no parameter set",
         {File("not-a-set.ini")},
         "",
         "",
         [&](TLoaderSettings& s) { s.FPort = File("not-a-set.ini"); }},
        {"COM7", {"COM7"}, "", "", [](TLoaderSettings& s) { s.FPort = "COM7"; }},
        {"a device path",
         {Dev("ttyACM0")},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "ttyACM0"; }},
        {"system paths are arguments, never options",
         {"/usr", "/usr/bin", "/etc", "/etc/passwd", "/zor", "/e", "/u"},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "/u"; }},
        {"/c is a path here", {"/cHello"}, "", "", [](TLoaderSettings& s) { s.FPort = "/cHello"; }},
        {"an option after an argument is an argument",
         {"COM7", "-z"},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "-z"; }},
        {"-x as the last entry", {"-x"}, "", "", {}},
        {"-x -q: -q is the port", {"-x", "-q"}, "", "", [](TLoaderSettings& s) { s.FPort = "-q"; }},
        {"-x takes a device path",
         {"-x", Dev("ttyS4")},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "ttyS4"; }},
        {"-q with a name", {"-qCOM5"}, "", "", [](TLoaderSettings& s) { s.FPort = "COM5"; }},
        {"-q with a device path",
         {"-q" + Dev("ttyUSB3")},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "ttyUSB3"; }},
        {"-c", {"-cMy caption"}, "", "", [](TLoaderSettings& s) { s.FCaption = "My caption"; }},
        {"-C and other letters have no effect",
         {"-CMy caption", "-Z", "-k", "-", "-7"},
         "",
         "",
         {}},
        {"-i2 alone",
         {"-i2Press Next"},
         "",
         "TurnOffLine1=a\nTurnOffLine3=c\n",
         [](TLoaderSettings& s) {
             // A -i line option drops the configuration's other turn-off lines. The next row shows
             // that two such options on one command line both survive.
             s.FTurnOffLine1 = s.FTurnOffLine3 = "";
             s.FTurnOffLine2 = "Press Next";
         }},
        {"-i1 and -i3",
         {"-i1A", "-i3C"},
         "",
         "",
         [](TLoaderSettings& s) {
             s.FTurnOffLine1 = "A";
             s.FTurnOffLine3 = "C";
         }},
        {"-i4 and -i without a line number",
         {"-i4Turn on", "-i5x", "-i"},
         "",
         "",
         [](TLoaderSettings& s) { s.FTurnOnLine = "Turn on"; }},
        {"-b", {"-b9600"}, "", "", [](TLoaderSettings& s) { s.FBaudrate = 9600; }},
        {"-b0 and -b without digits", {"-b0", "-bfast"}, "", "", {}},
        {"-f, 0 included",
         {"-f6", "-f0"},
         "",
         "AutoConfirmation=1\n",
         [](TLoaderSettings& s) { s.FAutoConfirmation = 0; }},
        {"-m", {"-m2", "-m7", "-m"}, "", "", [](TLoaderSettings& s) { s.FCfgMode = 2; }},
        {"-t2 looks at one character",
         {"-t25"},
         "",
         "",
         [](TLoaderSettings& s) { s.FStartPage = 2; }},
        {"-t3", {"-t3"}, "", "", {}},
        {"-u", {"-u"}, "", "", [](TLoaderSettings& s) { s.FAutoUpdatePort = true; }},
        {"-y sets bits, clears none",
         {"-y5", "-y0"},
         "",
         "",
         [](TLoaderSettings& s) { s.FStayOnTop = s.FSetForegroundWindow = true; }},
        {"-y2", {"-y2"}, "", "", [](TLoaderSettings& s) { s.FLockSetForegroundWindow = true; }},
        {"-a3 without such a section",
         {"-a3"},
         "",
         "",
         [](TLoaderSettings& s) { s.FAlternativeSettings = 3; }},
        {"-a reads section 1 of both files",
         {"-a"},
         "",
         "[AlternativeSettings1]\nId=" + kId + "\nBaudrate=19200\n",
         [](TLoaderSettings& s) {
             // -a without a digit means section 1. Its Baudrate is read over the Settings value
             // and, as for a further configuration, CfgId and CfgIdSection end empty.
             s.FAlternativeSettings = 1;
             s.FBaudrate = 19200;
             s.FCfgId = s.FCfgIdSection = "";
         }},
        {"-a0 reads Settings again", {"-b1200", "-a0"}, "", "Baudrate=57600\n", {}},
        {"-a2 switching IgnoreCmdLine on stops later options",
         {"-a2", "-cX", "-b4800", fw},
         "",
         "[AlternativeSettings2]\nId=" + kId + "\nIgnoreCmdLine=1\n",
         [](TLoaderSettings& s) {
             // -cX is dropped once IgnoreCmdLine is on, while -b4800 still applies and fw is
             // skipped, matching the rows of WithIgnoreCmdLine.
             s.FAlternativeSettings = 2;
             s.FIgnoreCmdLine = true;
             s.FBaudrate = 4800;
             s.FCfgId = s.FCfgIdSection = "";
         }},
        {"a pipe, a folder and /dev/null are never opened",
         {File("pipe"), File("folder"), "/dev/null"},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "/dev/null"; }},
        {"empty process arguments are left out",
         {"", "COM7", ""},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "COM7"; }},
        {"an overlong argument is skipped",
         {"COM7", std::string(5000, 'a')},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "COM7"; }},
        {"an overlong option value has no effect",
         {"-c" + std::string(5000, 'a'), "-z"},
         "",
         "",
         [](TLoaderSettings& s) { s.FNoRegistry = true; }},
        {"-x takes an overlong entry without using it",
         {"-x", std::string(5000, '/'), "COM2"},
         "",
         "",
         [](TLoaderSettings& s) { s.FPort = "COM2"; }},
        {"sfxcmd: the first word is not evaluated, later words win",
         {"-x", "COM1"},
         "-z -x COM4",
         "",
         [](TLoaderSettings& s) { s.FPort = "COM4"; }},
        {"sfxcmd: pkg -x COM4",
         {"-x", "COM1"},
         "pkg -x COM4",
         "",
         [](TLoaderSettings& s) { s.FPort = "COM4"; }},
        {"sfxcmd: tabs cut words",
         {},
         "pkg\t-z\t-u",
         "",
         [](TLoaderSettings& s) { s.FNoRegistry = s.FAutoUpdatePort = true; }},
        {"sfxcmd: a quoted path with a blank",
         {fw},
         "pkg \"" + File("fw 3.bin") + "\"",
         "",
         [&](TLoaderSettings& s) { s.FItemPaths = {File("fw 3.bin")}; }},
        {"sfxcmd: its own instruction lines",
         {"-i1A"},
         "pkg -i2B",
         "",
         [](TLoaderSettings& s) {
             // sfxcmd is applied after the process arguments, and its own -i2B clears the -i1A the
             // arguments set, just as a -i option clears the configuration's lines.
             s.FTurnOffLine1 = "";
             s.FTurnOffLine2 = "B";
             s.FTurnOffLine3 = "";
         }},
        {"sfxcmd: -e keeps its name only within its own list",
         {"-eBox"},
         "pkg " + fw,
         "",
         [&](TLoaderSettings& s) {
             // The argument list's -eBox name is dropped when sfxcmd supplies the bootloader file,
             // so the names list ends empty.
             s.FItemNames.clear();
             s.FItemPaths = {fw};
         }},
        {"sfxcmd: beyond its bound it is ignored", {}, "pkg -z " + std::string(40000, 'a'), "", {}},
        {"sfxcmd: just within its bound",
         {},
         "pkg -z " + std::string(32768 - 7, 'a'),
         "",
         [](TLoaderSettings& s) { s.FNoRegistry = true; }},
    };
    RunRows(
        rows, [this](const std::string& body) { return BeforeCommandLine(body); }, program_);
}

TEST_F(CommandLineTest, WithIgnoreCmdLine) {
    const std::string fw = File("fw.bin"), set = File("ZOR1234.tmp"), other = File("other.cfg");
    const std::string ignore = "IgnoreCmdLine=1\n";
    const std::vector<Row> rows = {
        {"-c -e -i -q -y -z have no effect",
         {"-cX", "-eBox", "-i2Line", "-i4On", "-qCOM5", "-q", "-y7", "-z"},
         "",
         ignore,
         {}},
        {"ZOR's command line changes nothing", {"-z", "-q", "-x", "ttyUSB0", set}, "", ignore, {}},
        {"-x still swallows its port name",
         {"-x", "COM5", "-u"},
         "",
         ignore,
         // -u after the swallowed name is an option again.
         [](TLoaderSettings& s) { s.FAutoUpdatePort = true; }},
        {"-a -b -f -m -t2 -u still apply",
         {"-b9600", "-f3", "-m1", "-t2", "-u"},
         "",
         ignore,
         [](TLoaderSettings& s) {
             s.FBaudrate = 9600;
             s.FAutoConfirmation = 3;
             s.FCfgMode = 1;
             s.FStartPage = 2;
             s.FAutoUpdatePort = true;
         }},
        {"arguments are skipped", {fw, set, other, "COM7"}, "", ignore, {}},
        {"sfxcmd the same", {}, "pkg -z -x COM4 " + fw, ignore, {}},
        {"-a can switch it off again",
         {"-a", "-cX", "COM7"},
         "",
         ignore + "[AlternativeSettings1]\nId=" + kId + "\nIgnoreCmdLine=0\n",
         [](TLoaderSettings& s) {
             // Order matters here: -a turns IgnoreCmdLine off first, so the later -cX and COM7
             // take effect.
             s.FAlternativeSettings = 1;
             s.FIgnoreCmdLine = false;
             s.FCaption = "X";
             s.FPort = "COM7";
             s.FCfgId = s.FCfgIdSection = "";
         }},
    };
    RunRows(
        rows, [this](const std::string& body) { return BeforeCommandLine(body); }, program_);
}

TEST_F(CommandLineTest, AConfigurationArgumentThatSwitchesIgnoreOnStopsTheRest) {
    Put("locking.cfg", kHead + "IgnoreCmdLine=1\n");
    TLoaderSettings s = BeforeCommandLine("");
    // IgnoreCmdLine comes from the configuration argument itself, so COM7 and fw.bin after it are
    // skipped, although the settings read before the command line left it off.
    CollectArguments(s, {program_, File("locking.cfg"), "COM7", File("fw.bin")}, "", program_);
    EXPECT_TRUE(s.FIgnoreCmdLine);
    EXPECT_EQ(s.FPort, "");
    EXPECT_TRUE(s.FItemPaths.empty());
}

TEST_F(CommandLineTest, TheProgramEntryKeepsItsPlace) {
    // An empty argv[0] must not make the first argument the program's entry.
    TLoaderSettings s = BeforeCommandLine("");
    // With an empty first element, element 0 is still the program's entry, and COM7 in element 1
    // becomes the port.
    CollectArguments(s, {"", "COM7"}, "", program_);
    EXPECT_EQ(s.FPort, "COM7");
    TLoaderSettings none = BeforeCommandLine("");
    const std::string before = Dump(none);
    // An argv with no elements at all leaves the settings exactly as read.
    CollectArguments(none, {}, "", program_);
    EXPECT_EQ(Dump(none), before);
}

TEST_F(CommandLineTest, EachSourceOverTheOneBefore) {
    const char* old = std::getenv("sfxcmd");
    const bool had = old != nullptr;
    const std::string oldValue = had ? old : "";
    // The .cfg sets COM1 and Delay 5, and the .ini overrides the port with COM2. -x COM3 in the
    // arguments beats both, and sfxcmd beats the arguments; an empty sfxcmd counts as none.
    tools::WriteFile(root_ / "prog" / "torvik.cfg", kHead + "Port=COM1\nDelay=5\n");
    tools::WriteFile(root_ / "prog" / "torvik.ini", kHead + "Port=COM2\n");
    struct Case {
        Args argv;
        const char* sfxcmd; // null: not set
        std::string port;
    } cases[] = {
        {{program_}, nullptr, "COM2"},          {{program_, "-x", "COM3"}, nullptr, "COM3"},
        {{program_, "-x", "COM3"}, "", "COM3"}, {{program_, "-x", "COM3"}, "pkg -x COM4", "COM4"},
        {{program_}, "pkg\tCOM5", "COM5"},
    };
    for (const Case& c : cases) {
        if (c.sfxcmd != nullptr) {
            setenv("sfxcmd", c.sfxcmd, 1);
        } else {
            unsetenv("sfxcmd");
        }
        // ReadStartSettings loads everything itself: FCaption comes back as the default text,
        // while FItem keeps its earlier value.
        TLoaderSettings s;
        s.FItem = "kept";
        s.FCaption = "replaced";
        ReadStartSettings(s, c.argv, program_);
        EXPECT_EQ(s.FPort, c.port) << (c.sfxcmd != nullptr ? c.sfxcmd : "(no sfxcmd)");
        EXPECT_EQ(s.FDelay, 5);
        EXPECT_EQ(s.FItem, "kept");
        EXPECT_EQ(s.FCaption, "Firmware Update");
    }
    // EXPECT failures do not leave the loop, so sfxcmd is restored for later tests whether or not
    // the expectations held.
    if (had) {
        setenv("sfxcmd", oldValue.c_str(), 1);
    } else {
        unsetenv("sfxcmd");
    }
}

} // namespace
