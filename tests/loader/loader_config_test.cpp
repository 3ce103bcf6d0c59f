// The loader configuration files read into a TLoaderSettings, through real
// files in a temporary folder.
#include "forms/torvik_strings.h"
#include "loader/loader_config.h"
#include "loader/loader_defaults.h"
#include "tests/loader/settings_dump.h"
#include "tests/support/scoped_strings.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using loader_test::Dump;

namespace {

const std::string kId(kLoaderConfigId);
// The head ends its lines with CRLF while every row body uses LF, so each file read mixes both
// line ends.
const std::string kHead = "[Settings]\r\nId=" + kId + "\r\n";

// A folder with the configuration in cfg/, a current folder of its own in
// cwd/ and a device folder (ZOR_DEV_DIR) in dev/.
class LoaderConfigTest : public ::testing::Test {
protected:
    // The current folder moves into cwd so that names starting with "." resolve there and not in
    // the test runner's folder. The fw subfolder holds item files, and ZOR_DEV_DIR points at dev
    // so that device paths of ports resolve inside the tree.
    void SetUp() override {
        old_ = fs::current_path();
        fs::create_directories(root_ / "cfg" / "fw");
        fs::create_directories(root_ / "cwd");
        fs::create_directories(root_ / "dev");
        fs::current_path(root_ / "cwd");
        // The old value and whether it existed at all are kept, so TearDown can restore an unset
        // variable as unset.
        const char* dev = std::getenv("ZOR_DEV_DIR");
        hadDev_ = dev != nullptr;
        oldDev_ = hadDev_ ? dev : "";
        setenv("ZOR_DEV_DIR", (root_ / "dev").c_str(), 1);
    }
    void TearDown() override {
        // Restored in reverse of SetUp, so later tests see the process's original current folder
        // and device folder.
        fs::current_path(old_);
        if (hadDev_) {
            setenv("ZOR_DEV_DIR", oldDev_.c_str(), 1);
        } else {
            unsetenv("ZOR_DEV_DIR");
        }
    }
    // Writes cfg/<name> and returns its path.
    std::string Put(const std::string& name, const std::string& text) {
        // Every call overwrites the file, so each table row reads only its own text.
        tools::WriteFile(root_ / "cfg" / name, text);
        return (root_ / "cfg" / name).string();
    }
    // A settings record with something in every field, so that both changes
    // and fields left alone show.
    static TLoaderSettings Filled() {
        // Every field differs from both the defaults and the row values, so a field that a row
        // should keep and one it should change cannot look alike.
        TLoaderSettings s;
        s.FCaption = "caption";
        s.FItemNames = {"old item"};
        s.FItemPaths = {"/old/item.bin"};
        s.FCfgItemNames = {"old cfg item"};
        s.FCfgItemPaths = {"/old/cfg.bin"};
        s.FPorts = {"ttyS9"};
        s.FReg = s.FFileNameLabel = s.FTurnOffLine1 = s.FTurnOffLine2 = s.FTurnOffLine3 = "old";
        s.FTurnOnLine = s.FStartMessage = s.FSuccessMessage = s.FErrorMessage = "old";
        s.FErrorNumberMessage = s.FPort = s.FItem = "old";
        s.FCfgId = s.FCfgIdSection = s.FCfgIdKey = s.FCfgFile = s.FCfgPrg = "old";
        s.FCfgCaption = s.FCfgFilter = s.FCaptionCfg = "old";
        s.FStartPage = s.FAutoConfirmation = s.FBaudrate = s.FDelay = s.FCfgMode = 7;
        return s;
    }
    tools::TempDir temp_;
    // Declared after temp_ so that temp_ already exists when root_ is initialized from its path.
    const fs::path root_{temp_.Path()};
    fs::path old_;
    bool hadDev_ = false;
    std::string oldDev_;
};

using Change = std::function<void(TLoaderSettings&)>;

// The expected record is the start record with the row's change and the blanked "always" keys
// applied.
struct Row {
    const char* what;
    std::string body; // lines after the Id line of [Settings]
    Change before;    // applied to Filled() before the file is read
    Change expected;  // applied to that start to give the expected result
};

TEST_F(LoaderConfigTest, EachKeyByItsRule) {
    const std::string dev = (root_ / "dev").string();
    const Row rows[] = {
        {"nothing but the Id", "", {}, {}},
        {"set only: on",
         "StayOnTop=1\nLockSetForegroundWindow=-2\nProtectPort= 3x\nAutoUpdatePort=1\n",
         {},
         [](TLoaderSettings& s) {
             // "-2" is not 0, and " 3x" reads as 3 after its leading space, so all four flags turn
             // on.
             s.FStayOnTop = s.FLockSetForegroundWindow = s.FProtectPort = s.FAutoUpdatePort = true;
         }},
        {"set only: never off",
         "StayOnTop=0\nLockSetForegroundWindow=no\nProtectPort=\nAutoUpdatePort=0\n",
         [](TLoaderSettings& s) {
             // A set-only key can turn its flag on but never off: 0, "no", an empty value and a
             // missing key all leave a true flag true.
             s.FStayOnTop = s.FLockSetForegroundWindow = s.FProtectPort = s.FAutoUpdatePort = true;
         },
         {}},
        {"switch: on",
         "SetForegroundWindow=1\nIgnoreCmdLine=4\nSelectPrevOnSuccess=1\n",
         {},
         [](TLoaderSettings& s) {
             // Any number other than 0 turns a switch on; 4 counts like 1.
             s.FSetForegroundWindow = s.FIgnoreCmdLine = s.FSelectPrevOnSuccess = true;
         }},
        {"switch: off by 0 or no digits, kept when empty",
         "SetForegroundWindow=0\nIgnoreCmdLine=off\nSelectPrevOnSuccess=\n",
         [](TLoaderSettings& s) {
             // "off" has no digits and so reads as 0, turning its switch off; only the empty value
             // keeps the true start.
             s.FSetForegroundWindow = s.FIgnoreCmdLine = s.FSelectPrevOnSuccess = true;
         },
         [](TLoaderSettings& s) { s.FSetForegroundWindow = s.FIgnoreCmdLine = false; }},
        {"number, not 0: 0 and no digits keep the limit", "Baudrate=0\n", {}, {}},
        {"number, not 0: no digits", "Baudrate=fast\n", {}, {}},
        {"number, not 0: like atol",
         "Baudrate=  +115200 baud\n",
         {},
         [](TLoaderSettings& s) { s.FBaudrate = 115200; }},
        {"number: 0 and no digits replace",
         "Delay=none\nStartPage=2\nAutoConfirmation=0\nCfgMode=-1\n",
         {},
         [](TLoaderSettings& s) {
             // "none" has no digits and counts as 0, which for these keys replaces the old 7
             // instead of keeping it.
             s.FDelay = 0;
             s.FStartPage = 2;
             s.FAutoConfirmation = 0;
             // Negative values are kept. In the next row 99999999999 does not fit 32 bits and is
             // held at 2147483647 instead of wrapping.
             s.FCfgMode = -1;
         }},
        {"number: beyond 32 bits is held at the limit",
         "Delay=99999999999\n",
         {},
         [](TLoaderSettings& s) { s.FDelay = 2147483647; }},
        {"text: present values replace",
         "Port=COM3\nItem=Pump\nTurnOnLine=Switch on\nStartMessage=Go?\nSuccessMessage=Done\n"
         "ErrorMessage=Failed\nErrorNumberMessage=Error %s\n",
         {},
         [](TLoaderSettings& s) {
             // Each text key that has a value takes it as written, spaces and the %s included.
             s.FPort = "COM3";
             s.FItem = "Pump";
             s.FTurnOnLine = "Switch on";
             s.FStartMessage = "Go?";
             s.FSuccessMessage = "Done";
             s.FErrorMessage = "Failed";
             s.FErrorNumberMessage = "Error %s";
         }},
        {"text: the caption replaces the window's title",
         "Caption=Pump Update\n",
         {},
         [](TLoaderSettings& s) { s.FCaption = "Pump Update"; }},
        {"text: an empty caption keeps the title",
         "Caption=\nCaption(Cfg)=Program *\n",
         {},
         [](TLoaderSettings& s) { s.FCaptionCfg = "Program *"; }},
        {"text: the caption's name ignores case, its quotes go",
         "CAPTION=\"  Valve  \"\n",
         {},
         [](TLoaderSettings& s) { s.FCaption = "  Valve  "; }},
        {"text: empty values keep", "Port=\nItem=\nTurnOnLine=\"\"\nStartMessage=  \n", {}, {}},
        {"text: one pair of quotes goes, names ignore case",
         "port=\"COM 3\"\nITEM='Valve'\n",
         {},
         [](TLoaderSettings& s) {
             // Single quotes are stripped like double ones, and the inner space stays; key names
             // match whatever their letter case.
             s.FPort = "COM 3";
             s.FItem = "Valve";
         }},
        {"text: a port written as a device path",
         "Port=" + dev + "/ttyUSB0\n",
         {},
         [](TLoaderSettings& s) { s.FPort = "ttyUSB0"; }},
        {"lines: none present keeps all three", "TurnOffLine1=\n", {}, {}},
        {"lines: one present replaces all three",
         "TurnOffLine2=Press the button\n",
         {},
         [](TLoaderSettings& s) {
             // The three TurnOffLine keys act as one group: once any of them has a value, the
             // missing ones become empty instead of keeping "old".
             s.FTurnOffLine1 = "";
             s.FTurnOffLine2 = "Press the button";
             s.FTurnOffLine3 = "";
         }},
        {"lines: all three",
         "TurnOffLine3=c\nTurnOffLine1=a\nTurnOffLine2=b\n",
         {},
         [](TLoaderSettings& s) {
             // The order of the keys in the file does not matter for the group.
             s.FTurnOffLine1 = "a";
             s.FTurnOffLine2 = "b";
             s.FTurnOffLine3 = "c";
         }},
        {"always: present values",
         "CfgId={ABC}\nCfgIdSection=Settings\nCfgIdKey=Key\nCfgFile=/sets/bike.ini\nCfgPrg=sennox\n"
         "CfgCaption=Open\nCfgFilter=Sets|*.ini\nCaption(Cfg)=Program *\nFileNameLabel=&Image:\n"
         "Reg=ZOR\n",
         {},
         [](TLoaderSettings& s) {
             // Caption(Cfg) fills FCaptionCfg, not FCaption; these keys replace their fields even
             // with the empty text, as the loop below expects.
             s.FCfgId = "{ABC}";
             s.FCfgIdSection = "Settings";
             s.FCfgIdKey = "Key";
             s.FCfgFile = "/sets/bike.ini";
             s.FCfgPrg = "sennox";
             s.FCfgCaption = "Open";
             s.FCfgFilter = "Sets|*.ini";
             s.FCaptionCfg = "Program *";
             s.FFileNameLabel = "&Image:";
             s.FReg = "ZOR";
         }},
    };
    // Each row starts again from Filled(), so no row's result leaks into the next.
    for (const Row& row : rows) {
        const std::string path = Put("torvik.cfg", kHead + row.body);
        TLoaderSettings actual = Filled();
        if (row.before) {
            row.before(actual);
        }
        // The expected record copies the start after the row's own before change, so fields the
        // row does not name stay as they started.
        TLoaderSettings expected = actual;
        // The "always" keys take the file's value, the empty text when missing.
        expected.FCfgId = expected.FCfgIdSection = expected.FCfgIdKey = expected.FCfgFile = "";
        expected.FCfgPrg = expected.FCfgCaption = expected.FCfgFilter = expected.FCaptionCfg = "";
        expected.FFileNameLabel = expected.FReg = "";
        if (row.expected) {
            row.expected(expected);
        }
        // Every row carries the right Id in [Settings], so each read must report that it was
        // applied.
        EXPECT_TRUE(ReadLoaderConfig(actual, path)) << row.what;
        // Dump compares every field at once, which also catches a change to a field the row never
        // mentions.
        EXPECT_EQ(Dump(actual), Dump(expected)) << row.what;
    }
}

// File either names an item section in brackets, whose keys become item names and whose existing
// files become paths, or it gives one path, taken without a test and with no name.
TEST_F(LoaderConfigTest, ItemSectionsAndSinglePaths) {
    tools::WriteFile(root_ / "cfg" / "fw" / "pump.bin", "p");
    tools::WriteFile(root_ / "cwd" / "valve.bin", "v");
    tools::WriteFile(root_ / "cfg" / "heater.bin", "h");
    // A named pipe is a path that exists but is not a regular file; the item list must drop it.
    ASSERT_EQ(mkfifo((root_ / "cfg" / "pipe.bin").c_str(), 0600), 0);
    const std::string cfg = (root_ / "cfg").string() + "/";
    const std::string cwd = (root_ / "cwd").string() + "/";
    struct ItemRow {
        const char* what;
        std::string body;
        std::vector<std::string> names, paths;
    } rows[] = {
        {"item section: own folder, current folder, missing ones dropped",
         "File=[Images]\n[Images]\nPump=fw/pump.bin\nValve=.\\valve.bin\nGone=gone.bin\n"
         "Folder=fw\nPipe=pipe.bin\nEmpty=\nHeater=" +
             cfg + "heater.bin\nPump=heater.bin\n",
         {"Pump", "Valve", "Heater"},
         {cfg + "fw/pump.bin", cwd + "valve.bin", cfg + "heater.bin"}},
        {"backslashes of a file written on Windows",
         "File=[Images]\n[Images]\nPump=fw\\pump.bin\n",
         {"Pump"},
         {cfg + "fw/pump.bin"}},
        {"the section name ends at the first ]",
         "File=  [Images] trailing\n[images]\nValve=./valve.bin\n",
         {"Valve"},
         {cwd + "valve.bin"}},
        {"a section name without ]",
         "File=[Images\n[Images]\nPump=fw/pump.bin\n",
         {"Pump"},
         {cfg + "fw/pump.bin"}},
        {"a missing item section empties the list", "File=[Nothing]\n", {}, {}},
        {"a drive path stays, without a test", "File=  C:\\fw\\a.bin  \n", {}, {"C:/fw/a.bin"}},
        {"a relative path: the configuration's folder, without a test",
         "File=fw\\none.bin\n",
         {},
         {cfg + "fw/none.bin"}},
        {"an absolute path", "File=/opt/zor/fw.bin\n", {}, {"/opt/zor/fw.bin"}},
        {"a network path", "File=\\\\server\\fw\\a.bin\n", {}, {"//server/fw/a.bin"}},
        {"an empty File keeps the list", "File=\n", {"old item"}, {"/old/item.bin"}},
    };
    // Names, paths and the untouched File(Cfg) list are checked for every row.
    for (const ItemRow& row : rows) {
        const std::string path = Put("torvik.cfg", kHead + row.body);
        TLoaderSettings s = Filled();
        ASSERT_TRUE(ReadLoaderConfig(s, path)) << row.what;
        EXPECT_EQ(s.FItemNames, row.names) << row.what;
        EXPECT_EQ(s.FItemPaths, row.paths) << row.what;
        // File only ever fills the plain item list; the File(Cfg) list keeps its start value.
        EXPECT_EQ(s.FCfgItemNames, std::vector<std::string>{"old cfg item"}) << row.what;
    }
    // File(Cfg) fills its own list the same way.
    const std::string path =
        Put("torvik.cfg", kHead + "File(Cfg)=[CfgImages]\n[CfgImages]\nPump=fw/pump.bin\n");
    TLoaderSettings s = Filled();
    ASSERT_TRUE(ReadLoaderConfig(s, path));
    // Its relative path resolves against the configuration's folder, like File's, and the plain
    // list is left alone.
    EXPECT_EQ(s.FCfgItemNames, std::vector<std::string>{"Pump"});
    EXPECT_EQ(s.FCfgItemPaths, std::vector<std::string>{cfg + "fw/pump.bin"});
    EXPECT_EQ(s.FItemNames, std::vector<std::string>{"old item"});
}

// A value with a folder part of its own, a leading slash or backslash, or a drive is used as it
// is. A name starting with "." or ".." resolves against the current folder, and anything else
// against the configuration file's folder.
TEST_F(LoaderConfigTest, ResolveConfigPath) {
    // The "../a.bin" case resolves from cwd, whose parent is root_, not from /opt/zor.
    const std::string cwd = (root_ / "cwd").string();
    struct Case {
        std::string value, ini, expected;
    } cases[] = {
        {"fw/a.bin", "/opt/zor/torvik.cfg", "/opt/zor/fw/a.bin"},
        {"fw\\a.bin", "/opt/zor/torvik.cfg", "/opt/zor/fw/a.bin"},
        {"a.bin", "torvik.cfg", "a.bin"},
        {"a.bin", "sub/torvik.cfg", "sub/a.bin"},
        {"a.bin", "/opt/zor\\x/torvik.cfg", "/opt/zor\\x/a.bin"}, // "\" of a name here stays
        {"/srv/a.bin", "/opt/zor/torvik.cfg", "/srv/a.bin"},
        {"\\srv\\a.bin", "/opt/zor/torvik.cfg", "/srv/a.bin"},
        {"C:\\fw\\a.bin", "/opt/zor/torvik.cfg", "C:/fw/a.bin"},
        {".\\a.bin", "/opt/zor/torvik.cfg", cwd + "/a.bin"},
        {"../a.bin", "/opt/zor/torvik.cfg", (root_ / "a.bin").string()},
        {"", "/opt/zor/torvik.cfg", "/opt/zor/"},
    };
    for (const Case& c : cases) {
        // Backslashes of the value turn into slashes, but those in the configuration's own path
        // stay; an empty value gives the folder itself with its trailing slash.
        EXPECT_EQ(ResolveConfigPath(c.value, c.ini), c.expected) << c.value << " in " << c.ini;
    }
}

// Ports splits at "|", trims spaces and drops empty parts. A path under ZOR_DEV_DIR is cut to the
// device name, and a link under it is followed to its target's name.
TEST_F(LoaderConfigTest, PortList) {
    const std::string dev = (root_ / "dev").string();
    fs::create_directories(root_ / "dev" / "serial" / "by-id");
    // The link's target ttyUSB0 is never created, yet its name is still taken from the link.
    fs::create_symlink("../../ttyUSB0", root_ / "dev" / "serial" / "by-id" / "usb-box");
    struct PortRow {
        std::string value;
        std::vector<std::string> ports;
    } rows[] = {
        {"COM3 | COM1||", {"COM3", "COM1"}},
        {"ttyUSB0", {"ttyUSB0"}},
        {dev + "/ttyS0|" + dev + "/serial/by-id/usb-box", {"ttyS0", "ttyUSB0"}},
        {"| |", {}},
        {"", {"ttyS9"}},
    };
    for (const PortRow& row : rows) {
        const std::string path = Put("torvik.cfg", kHead + "Ports=" + row.value + "\n");
        TLoaderSettings s = Filled();
        ASSERT_TRUE(ReadLoaderConfig(s, path)) << row.value;
        // "| |" has only empty parts and gives an empty list, while an empty value keeps the old
        // ttyS9.
        EXPECT_EQ(s.FPorts, row.ports) << row.value;
    }
}

// The Id line must be in the first section that ReadLoaderConfig reads, either [Settings] or, when
// FAlternativeSettings is n, [AlternativeSettingsn]; section name, key and value all match
// ignoring letter case.
TEST_F(LoaderConfigTest, OnlyASectionWithTheRightIdIsApplied) {
    struct IdRow {
        const char* what;
        std::string text;
        std::int32_t alternative;
        bool applied;
    } rows[] = {
        {"Id in other letter case",
         "[settings]\nid={7c874e1a-30e1-44B3-9837-c3dfcedc465e}\nCfgPrg=x\n", 0, true},
        {"another GUID", "[Settings]\nId={7C874E1A-30E1-44b3-9837-C3DFCEDC465F}\nCfgPrg=x\n", 0,
         false},
        {"no Id", "[Settings]\nCfgPrg=x\n", 0, false},
        {"Id in another section only", "[Other]\nId=" + kId + "\n[Settings]\nCfgPrg=x\n", 0, false},
        {"alternative section with its own Id",
         kHead + "CfgPrg=y\n[AlternativeSettings2]\nId=" + kId + "\nCfgPrg=x\n", 2, true},
        {"alternative section without an Id",
         kHead + "CfgPrg=y\n[AlternativeSettings2]\nCfgPrg=x\n", 2, false},
        {"a missing alternative section", kHead + "CfgPrg=y\n", 3, false},
        {"an Id only in a later section of the same name",
         "[Settings]\nCfgPrg=x\n[Settings]\nId=" + kId + "\n", 0, false},
    };
    for (const IdRow& row : rows) {
        const std::string path = Put("torvik.cfg", row.text);
        TLoaderSettings s = Filled();
        // 2 selects [AlternativeSettings2], which needs its own Id; the Id in [Settings] does not
        // count for it.
        s.FAlternativeSettings = row.alternative;
        const std::string before = Dump(s);
        // When the Id does not match, the read reports false and no field may change, as the Dump
        // comparison below checks.
        EXPECT_EQ(ReadLoaderConfig(s, path), row.applied) << row.what;
        if (row.applied) {
            EXPECT_EQ(s.FCfgPrg, "x") << row.what;
        } else {
            EXPECT_EQ(Dump(s), before) << row.what;
        }
    }
    TLoaderSettings s = Filled();
    const std::string before = Dump(s);
    // A missing file, a folder and the empty path are all refused without touching the settings.
    EXPECT_FALSE(ReadLoaderConfig(s, (root_ / "cfg" / "missing.cfg").string()));
    EXPECT_FALSE(ReadLoaderConfig(s, (root_ / "cfg").string()));
    EXPECT_FALSE(ReadLoaderConfig(s, ""));
    EXPECT_EQ(Dump(s), before);
}

// The .ini file is read over the .cfg file, so each key's own rule decides whether the later file
// wins.
TEST_F(LoaderConfigTest, TheIniFileAppliesAfterTheCfgFile) {
    test_support::ScopedProgramStrings strings(&forms::TorvikStrings());
    Put("torvik.cfg", kHead + "ProtectPort=1\nSetForegroundWindow=1\nCfgPrg=conv\nBaudrate=57600\n"
                              "Caption=Pump Update\n");
    Put("torvik.ini", kHead + "ProtectPort=0\nSetForegroundWindow=0\nBaudrate=0\n");
    const std::string program = (root_ / "cfg" / "torvik.bin").string();
    TLoaderSettings s;
    SetLoaderDefaults(s);
    EXPECT_TRUE(ReadLoaderConfig(s, LoaderConfigPath(program, ".cfg")));
    EXPECT_TRUE(ReadLoaderConfig(s, LoaderConfigPath(program, ".ini")));
    // ProtectPort is set-only, so the .ini's 0 cannot undo the .cfg's 1, while the switch
    // SetForegroundWindow follows the later 0.
    EXPECT_TRUE(s.FProtectPort);
    EXPECT_FALSE(s.FSetForegroundWindow);
    // CfgPrg is an "always" key: the .ini has none, so it becomes empty again.
    EXPECT_EQ(s.FCfgPrg, "");
    // Baudrate=0 keeps the value, so 57600 from the .cfg survives; a Caption missing from the .ini
    // keeps the .cfg's caption.
    EXPECT_EQ(s.FBaudrate, 57600);
    EXPECT_EQ(s.FCaption, "Pump Update");

    Put("torvik.cfg", kHead + "SetForegroundWindow=0\n");
    Put("torvik.ini", kHead + "SetForegroundWindow=1\n");
    SetLoaderDefaults(s);
    // Results are not checked here; only the switch's final state after both reads matters.
    ReadLoaderConfig(s, LoaderConfigPath(program, ".cfg"));
    ReadLoaderConfig(s, LoaderConfigPath(program, ".ini"));
    // A switch in the later file turns the flag back on.
    EXPECT_TRUE(s.FSetForegroundWindow);
}

TEST_F(LoaderConfigTest, WithoutAnyFileTheDefaultsStay) {
    test_support::ScopedProgramStrings strings(&forms::TorvikStrings());
    const std::string program = (root_ / "cwd" / "torvik").string();
    TLoaderSettings s;
    SetLoaderDefaults(s);
    const std::string defaults = Dump(s);
    // LoaderConfigPath still returns a path when nothing exists, and reading that missing file
    // must fail without changes.
    EXPECT_FALSE(ReadLoaderConfig(s, LoaderConfigPath(program, ".cfg")));
    EXPECT_FALSE(ReadLoaderConfig(s, LoaderConfigPath(program, ".ini")));
    EXPECT_EQ(Dump(s), defaults);
    // These defaults are the ones the next test expects SetLoaderDefaults to write.
    EXPECT_EQ(s.FCaption, "Firmware Update");
    EXPECT_EQ(s.FStartPage, 1);
    EXPECT_EQ(s.FBaudrate, 230400);
}

// SetLoaderDefaults resets almost every field, registry key, alternative section and all flags
// included. It writes the default caption, start page and baud rate, and keeps only FItem,
// FAutoConfirmation and the four message texts from before.
TEST_F(LoaderConfigTest, DefaultsKeepWhatTheWindowSetOnce) {
    test_support::ScopedProgramStrings strings(&forms::TorvikStrings());
    TLoaderSettings s = Filled();
    s.FRegKey = "SOFTWARE/x";
    s.FAlternativeSettings = 3;
    s.FStayOnTop = s.FLockSetForegroundWindow = s.FSetForegroundWindow = s.FProtectPort = true;
    s.FAutoUpdatePort = s.FIgnoreCmdLine = s.FSelectPrevOnSuccess = s.FNoRegistry = true;
    SetLoaderDefaults(s);
    TLoaderSettings expected;
    expected.FCaption = "Firmware Update";
    expected.FStartPage = 1;
    expected.FBaudrate = 230400;
    expected.FItem = "old";
    expected.FAutoConfirmation = 7;
    expected.FStartMessage = expected.FSuccessMessage = expected.FErrorMessage = "old";
    expected.FErrorNumberMessage = "old";
    // Comparing against a record built from TLoaderSettings{} shows every field that was not kept
    // has gone back to its initial value.
    EXPECT_EQ(Dump(s), Dump(expected));
}

TEST_F(LoaderConfigTest, TheConfigurationBesideTheRealProgram) {
    fs::create_directories(root_ / "opt");
    fs::create_directories(root_ / "bin");
    tools::WriteFile(root_ / "opt" / "torvik", "");
    fs::create_symlink(root_ / "opt" / "torvik", root_ / "bin" / "torvik");
    const std::string link = (root_ / "bin" / "torvik").string();
    // canonical resolves the real folder, so the expected path matches however the temporary tree
    // itself is reached.
    const std::string realCfg = fs::canonical(root_ / "opt").string() + "/torvik.cfg";
    // Nothing anywhere: the name beside the program as started.
    EXPECT_EQ(LoaderConfigPath(link, ".cfg"), (root_ / "bin" / "torvik.cfg").string());
    tools::WriteFile(root_ / "opt" / "torvik.cfg", kHead);
    // With nothing beside the program as started, the file beside the real program after its link
    // is resolved is taken.
    EXPECT_EQ(LoaderConfigPath(link, ".cfg"), realCfg);
    tools::WriteFile(root_ / "bin" / "torvik.cfg", kHead);
    // A file beside the program as started wins over the one beside the real program.
    EXPECT_EQ(LoaderConfigPath(link, ".cfg"), (root_ / "bin" / "torvik.cfg").string());
    // Only the file name's extension is replaced; the dot in the folder name "zor-1.2" is left
    // alone.
    EXPECT_EQ(LoaderConfigPath("/opt/zor-1.2/torvik.bin", ".ini"), "/opt/zor-1.2/torvik.ini");

    // A link with a name of its own finds the real program's configuration.
    fs::create_symlink(root_ / "opt" / "torvik", root_ / "bin" / "flash");
    // bin/flash.cfg does not exist, so the real program's name gives torvik.cfg beside it, even
    // though bin/torvik.cfg exists.
    EXPECT_EQ(LoaderConfigPath((root_ / "bin" / "flash").string(), ".cfg"), realCfg);
}

// An empty section reads as [Id] and an empty key as Id. An empty expected value accepts any
// non-empty one, and a given value must match ignoring letter case.
TEST_F(LoaderConfigTest, IsConfigFile) {
    const std::string oldSet = Put("old.ini", "[Id]\nId=anything\n");
    // Only [Id] is consulted here, so its empty Id fails even though [Settings] holds one.
    const std::string emptyId = Put("empty.ini", "[Id]\nId=\n[Settings]\nId=x\n");
    const std::string current = Put("set.ini", "[Settings]\nId={5B0AC6D2-ZOR}\n");
    const std::string magic = Put("magic.ini", "[Box]\nMagic=Zor-Set\n");
    ASSERT_EQ(mkfifo((root_ / "cfg" / "pipe.ini").c_str(), 0600), 0);
    const std::string pipe = (root_ / "cfg" / "pipe.ini").string();
    struct IdRow {
        std::string id, section, key, path;
        bool result;
    } rows[] = {
        {"", "", "", oldSet, true},
        {"", "", "", emptyId, false},
        {"", "", "", current, false},
        {"", "Settings", "", current, true},
        {"{5b0ac6d2-zor}", "settings", "", current, true},
        {"{5B0AC6D2-ZOX}", "Settings", "", current, false},
        {"ZOR-SET", "Box", "Magic", magic, true},
        {"", "Box", "Id", magic, false},
        {"", "", "", pipe, false},
        {"", "", "", (root_ / "cfg").string(), false},
        {"", "", "", (root_ / "cfg" / "missing.ini").string(), false},
    };
    for (const IdRow& row : rows) {
        TLoaderSettings s;
        s.FCfgId = row.id;
        s.FCfgIdSection = row.section;
        s.FCfgIdKey = row.key;
        // A pipe, a folder and a missing file all give false without being read.
        EXPECT_EQ(IsConfigFile(s, row.path), row.result)
            << row.path << " id=" << row.id << " section=" << row.section << " key=" << row.key;
    }
}

// Each bad file must leave the settings exactly as they were.
TEST_F(LoaderConfigTest, BadFilesAreReadWithinBoundsOrIgnored) {
    TLoaderSettings s = Filled();
    const std::string before = Dump(s);
    // Larger than any settings file: ignored as a whole.
    std::string huge = kHead + "CfgPrg=x\n";
    // 1 MiB of filler plus the head is past the 1 MiB bound, so the file is refused even though
    // its start is valid.
    huge.append(1024 * 1024, ';');
    EXPECT_FALSE(ReadLoaderConfig(s, Put("huge.cfg", huge)));
    // Binary bytes, NULs included.
    std::mt19937 random(7);
    std::string binary(1 << 20, '\0');
    for (char& c : binary) {
        c = static_cast<char>(random());
    }
    // Exactly 1 MiB of random bytes stays within the size bound, yet carries no usable [Settings]
    // Id.
    EXPECT_FALSE(ReadLoaderConfig(s, Put("binary.cfg", binary)));
    // No line end at all: one section line, no Id.
    EXPECT_FALSE(ReadLoaderConfig(s, Put("oneline.cfg", "[Settings]Id={7C874E1A-30E1-44b3-9837-"
                                                        "C3DFCEDC465E}StayOnTop=1")));
    // A pipe and a device are never opened (a pipe would wait for a writer).
    ASSERT_EQ(mkfifo((root_ / "cfg" / "pipe.cfg").c_str(), 0600), 0);
    // A pipe would block the read waiting for a writer, and /dev/null is a device; both must be
    // refused before opening.
    EXPECT_FALSE(ReadLoaderConfig(s, (root_ / "cfg" / "pipe.cfg").string()));
    EXPECT_FALSE(ReadLoaderConfig(s, "/dev/null"));
    EXPECT_EQ(Dump(s), before);
    // An endless line after a valid start is read, up to the size bound of
    // a settings file (1 MiB).
    std::string endless = kHead + "Port=COM3\nStayOnTop=1";
    // The filler makes the file exactly 1024 * 1024 bytes, the largest size still read.
    endless.append(1024 * 1024 - endless.size(), '7');
    EXPECT_TRUE(ReadLoaderConfig(s, Put("endless.cfg", endless)));
    EXPECT_EQ(s.FPort, "COM3");
    // The StayOnTop value is 1 followed by a long run of 7s; held at the 32-bit limit it is still
    // not 0, so the set-only flag turns on.
    EXPECT_TRUE(s.FStayOnTop);
}

} // namespace
