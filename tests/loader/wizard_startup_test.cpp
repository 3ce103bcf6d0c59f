// The wizard's first show as a user meets it after starting TORVIK: what
// the configuration files beside the program, the command line, the
// remembered choices and the ports of the machine make of the window.
#include "loader/main_form.h"
#include "platform/app_title.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "tests/loader/wizard_start_env.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using wizard_test::Items;
using wizard_test::Selected;

using wizard_test::StoredValue;
using wizard_test::WizardStart;

// These are the three instruction lines expected on page Start when both a port and a file are to
// be chosen.
const std::array<std::string, 3> kPortAndFile = {
    "1. Select serial port and file name", "2. Turn device off", "3. Press \"Next\" to continue"};
// Only the port is to be chosen, so the step about the file is dropped.
const std::array<std::string, 3> kPortOnly = {"1. Select serial port", "2. Turn device off",
                                              "3. Press \"Next\" to continue"};
// Only the file is to be chosen, so the step about the port is dropped.
const std::array<std::string, 3> kFileOnly = {"1. Select file name", "2. Turn device off",
                                              "3. Press \"Next\" to continue"};
// With neither choice left, the remaining steps are numbered from 1 and the third line is expected
// to be empty.
const std::array<std::string, 3> kNeither = {"1. Turn device off", "2. Press \"Next\" to continue",
                                             ""};

// "@/" at the start of a text stands for the program's folder.
std::string InFolder(const std::string& text, const WizardStart& start) {
    // rfind from position 0 only tests the prefix, so "@/fw.bin" becomes ProgramFolder() followed
    // by "fw.bin". Any other text, including the empty one, comes back unchanged.
    return text.rfind("@/", 0) == 0 ? start.ProgramFolder() + text.substr(2) : text;
}

// Where the window stands when centred on the desktop of all screens.
QPoint Centred(const TMainForm& form) {
    // virtualGeometry spans all screens, and the frame size (the title bar included) is used. For
    // example, with a 1920x1080 desktop at 0,0 and a 450x350 frame, the result is (735, 365),
    // since integer division truncates.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QSize frame = form.frameGeometry().size();
    return {desktop.x() + (desktop.width() - frame.width()) / 2,
            desktop.y() + (desktop.height() - frame.height()) / 2};
}

// Item lists for the configurations below, which name them by their
// sections; every configuration file written ends with these sections.
const std::string kItemSections = "[Images]\r\nBasic=basic.bin\r\nSport=sport.bin\r\n"
                                  "Touring=touring.bin\r\n"
                                  "[OneImage]\r\nBasic=basic.bin\r\n"
                                  "[CfgImages]\r\nCustom=custom.bin\r\n";
// The File key names a section in brackets, and the rows expect its keys Basic, Sport and Touring
// as the items of the file box.
const std::string kThreeImages = "File=[Images]\r\n";
// Every one of these files is created in the program folder for each row, so any configured or
// stored file name exists. fw.bin is the single file named by File=fw.bin.
const std::vector<std::string> kImageFiles = {"basic.bin", "sport.bin", "touring.bin", "custom.bin",
                                              "fw.bin"};
// A parameter-set file (a section Id with a key Id).
const std::string kBikeSet = "[Id]\r\nId=bike\r\n";

// Each row combines the sources (configuration files, arguments, stored values, plugged ports)
// with the first show they must produce. Each row gets a fresh WizardStart, so nothing stored in
// one row is seen by the next.
TEST(WizardStartup, EachSourceShapesTheWindow) {
    struct Row {
        const char* name;
        std::string cfg; // torvik.cfg after its Id line; empty: no file
        std::string ini; // torvik.ini likewise
        std::vector<std::string> args;
        // These values go into TORVIK's key of the settings store. A text starting "@/" is turned
        // into a path in the program folder before it is stored.
        std::vector<std::pair<std::string, StoredValue>> stored;
        std::vector<std::pair<std::string, StoredValue>> storedZor; // sub-key ZOR
        std::vector<std::string> ports;                             // in the device folder
        // What the window shows.
        std::string caption;
        std::vector<std::string> portItems;
        // An empty string means that no port is expected to be selected.
        std::string port; // selected ("" none)
        bool portEnabled;
        // A non-empty list expects the item combo box to be shown. An empty list expects the file
        // edit and its button instead.
        std::vector<std::string> items; // the item box; none: the edit and its button
        std::string item;               // selected item
        bool fileEnabled;
        std::string edit;
        std::array<std::string, 3> lines;
        // Each axis is checked on its own, so a row can expect a stored top together with a
        // centred left.
        std::optional<int> left; // nullopt: centred
        std::optional<int> top;
    };
    const std::vector<std::string> two = {"ttyUSB0", "ttyUSB1"};
    const std::vector<std::string> three = {"Basic", "Sport", "Touring"};
    // In the rows below, 0xFFFFFFF6u is the 32-bit pattern of -10, and that row expects the stored
    // top to give way to the centred one, just as a stored left of 5000 does in the row before it.
    const std::string fu = "Firmware Update";
    // clang-format off
    const Row rows[] = {
        {"first start", "", "", {}, {}, {}, two,
         fu, two, "", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"protected port present", "Port=ttyUSB1\r\nProtectPort=1\r\n", "", {},
         {{"Port", std::string("ttyUSB0")}}, {}, two,
         fu, two, "ttyUSB1", false, {}, "", true, "", kFileOnly, {}, {}},
        {"protected port present, one item",
         "Port=ttyUSB1\r\nProtectPort=1\r\nFile=[OneImage]\r\n", "", {}, {}, {}, two,
         fu, two, "ttyUSB1", false, {"Basic"}, "Basic", false, "", kNeither, {}, {}},
        {"protected port missing: the stored port is proposed",
         "Port=ttyUSB7\r\nProtectPort=1\r\n", "", {}, {{"Port", std::string("ttyUSB1")}}, {}, two,
         fu, two, "ttyUSB1", true, {}, "", true, "", kFileOnly, {}, {}},
        {"protected port missing, one item: the lines stay",
         "Port=ttyUSB7\r\nProtectPort=1\r\nFile=[OneImage]\r\n", "", {}, {}, {}, two,
         fu, two, "", true, {"Basic"}, "Basic", false, "", kNeither, {}, {}},
        {"three items, the stored item", kThreeImages, "", {},
         {{"Item", std::string("Sport")}}, {}, two,
         fu, two, "", true, three, "Sport", true, "", kPortAndFile, {}, {}},
        {"three items, an unknown stored item: the first", kThreeImages, "", {},
         {{"Item", std::string("Racing")}}, {}, two,
         fu, two, "", true, three, "Basic", true, "", kPortAndFile, {}, {}},
        {"a configured item beats the stored one, case aside", kThreeImages + "Item=touring\r\n",
         "", {}, {{"Item", std::string("Sport")}}, {}, two,
         fu, two, "", true, three, "Touring", true, "", kPortAndFile, {}, {}},
        {"-e without a file", "", "", {"-eSport"}, {}, {}, two,
         fu, two, "", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"-e names the configured file", "File=fw.bin\r\n", "", {"-eSport"}, {}, {}, two,
         fu, two, "", true, {"Sport"}, "Sport", false, "", kPortOnly, {}, {}},
        {"one file configured", "File=fw.bin\r\n", "", {},
         {{"File", std::string("/x/old.bin")}}, {}, two,
         fu, two, "", true, {}, "", true, "@/fw.bin", kPortAndFile, {}, {}},
        {"the stored file", "", "", {}, {{"File", std::string("@/sport.bin")}}, {}, two,
         fu, two, "", true, {}, "", true, "@/sport.bin", kPortAndFile, {}, {}},
        {"File(Cfg) with a parameter-set file",
         kThreeImages + "File(Cfg)=[CfgImages]\r\nCaption(Cfg)=Program *\r\n", "",
         {"@/Bike.ini"}, {}, {}, two,
         "Program Bike.ini", two, "", true, {"Custom"}, "Custom", false, "", kPortOnly, {}, {}},
        {"no File(Cfg): the items stay", kThreeImages + "Caption(Cfg)=Program *\r\n", "",
         {"@/Bike.ini"}, {}, {}, two,
         "Program Bike.ini", two, "", true, three, "Basic", true, "", kPortAndFile, {}, {}},
        {"File(Cfg) without a parameter-set file",
         kThreeImages + "File(Cfg)=[CfgImages]\r\nCaption(Cfg)=Program *\r\n", "", {}, {}, {}, two,
         fu, two, "", true, three, "Basic", true, "", kPortAndFile, {}, {}},
        {"Caption(Cfg) without a star", "Caption(Cfg)=Set loader\r\n", "", {"@/Bike.ini"}, {}, {},
         two,
         "Set loader", two, "", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"the stored position", "", "", {}, {{"Left", 10u}, {"Top", 20u}}, {}, {},
         fu, {}, "", true, {}, "", true, "", kPortAndFile, 10, 20},
        {"a stored left off the desktop", "", "", {}, {{"Left", 5000u}, {"Top", 20u}}, {}, {},
         fu, {}, "", true, {}, "", true, "", kPortAndFile, {}, 20},
        {"a negative stored top", "", "", {}, {{"Left", 10u}, {"Top", 0xFFFFFFF6u}}, {}, {},
         fu, {}, "", true, {}, "", true, "", kPortAndFile, 10, {}},
        {"Reg=ZOR uses ZOR's key", "Reg=ZOR\r\n", "", {},
         {{"Port", std::string("ttyUSB0")}, {"Left", 10u}, {"Top", 20u}},
         {{"Port", std::string("ttyUSB1")}}, two,
         fu, two, "ttyUSB1", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"a fixed port list", "Ports=COM1|COM2\r\nPort=COM2\r\n", "", {}, {}, {}, two,
         fu, {"COM1", "COM2"}, "COM2", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"a fixed port list and the stored port", "Ports=COM1|COM2\r\n", "", {},
         {{"Port", std::string("COM2")}}, {}, two,
         fu, {"COM1", "COM2"}, "COM2", true, {}, "", true, "", kPortAndFile, {}, {}},
        {"ini over cfg", "Port=ttyUSB0\r\nTurnOffLine1=A\r\n", "Port=ttyUSB1\r\n", {}, {}, {},
         two,
         fu, two, "ttyUSB1", true, {}, "", true, "", {"A", "", ""}, {}, {}},
        {"the command line over both", "Port=ttyUSB0\r\n", "Port=ttyUSB1\r\n",
         {"-cMy loader", "-i1One", "-i3Three", "-x", "ttyUSB0"}, {}, {}, two,
         "My loader", two, "ttyUSB0", true, {}, "", true, "", {"One", "", "Three"}, {}, {}},
        {"a configured port given in other case", "Port=TTYUSB1\r\n", "", {}, {}, {}, two,
         fu, two, "ttyUSB1", true, {}, "", true, "", kPortAndFile, {}, {}},
    };
    // clang-format on
    for (const Row& r : rows) {
        // Failures are prefixed with the row's name, since every row runs in this one test.
        SCOPED_TRACE(r.name);
        WizardStart start;
        for (const std::string& port : r.ports) {
            // Ports are plugged before Show, so the port list is built from them. Rows with no
            // ports expect an empty port box.
            start.Plug(port);
        }
        for (const std::string& file : kImageFiles) {
            start.File(file);
        }
        // Bike.ini is present in every row, but only rows that pass "@/Bike.ini" as an argument
        // load it as the parameter set.
        start.File("Bike.ini", kBikeSet);
        if (!r.cfg.empty()) {
            // kItemSections comes after the row's own keys, so a File=[Images] line above it finds
            // its section.
            start.Config(".cfg", r.cfg + kItemSections);
        }
        if (!r.ini.empty()) {
            start.Config(".ini", r.ini + kItemSections);
        }
        // The values are taken by copy, and only texts are rewritten: std::get_if returns null for
        // a number such as a stored Left, which is left as it is.
        auto inFolder = [&](std::vector<std::pair<std::string, StoredValue>> values) {
            for (auto& [name, value] : values) {
                if (auto* text = std::get_if<std::string>(&value)) {
                    *text = InFolder(*text, start);
                }
            }
            return values;
        };
        if (!r.stored.empty()) {
            start.Store(inFolder(r.stored));
        }
        if (!r.storedZor.empty()) {
            // The sub-key is written only for rows that set it. In the "Reg=ZOR" row, the port is
            // expected to be ttyUSB1 from ZOR's key, and the window is expected to be centred,
            // although the main key holds ttyUSB0, 10 and 20.
            start.Store(inFolder(r.storedZor), "ZOR");
        }
        std::vector<std::string> args;
        for (const std::string& arg : r.args) {
            args.push_back(InFolder(arg, start));
        }
        // Show returns after the first show and its user message are done, so every check below
        // sees the settled window.
        auto form = start.Show(args);

        EXPECT_EQ(form->State(), wsStart);
        EXPECT_EQ(form->CurrentPage(), "Start");
        EXPECT_EQ(platform::FromQString(form->windowTitle()), r.caption);
        EXPECT_EQ(platform::ApplicationTitle(), r.caption);
        EXPECT_EQ(Items(*form->Controls().PortComboBox), r.portItems);
        EXPECT_EQ(Selected(*form->Controls().PortComboBox), r.port);
        EXPECT_EQ(form->Controls().PortComboBox->isEnabled(), r.portEnabled);
        // Whether the item list is empty decides which file control is expected. Label2's buddy is
        // expected to follow the same choice, so its mnemonic reaches the visible control.
        const bool items = !r.items.empty();
        EXPECT_EQ(form->Controls().FileNameComboBox->isVisible(), items);
        EXPECT_EQ(form->Controls().FileNameEdit->isVisible(), !items);
        EXPECT_EQ(form->Controls().FileNameButton->isVisible(), !items);
        EXPECT_EQ(form->Controls().Label2->buddy(),
                  items ? static_cast<QWidget*>(form->Controls().FileNameComboBox)
                        : static_cast<QWidget*>(form->Controls().FileNameEdit));
        EXPECT_EQ(Items(*form->Controls().FileNameComboBox), r.items);
        EXPECT_EQ(Selected(*form->Controls().FileNameComboBox), r.item);
        QWidget* fileControl = items ? static_cast<QWidget*>(form->Controls().FileNameComboBox)
                                     : static_cast<QWidget*>(form->Controls().FileNameEdit);
        EXPECT_EQ(fileControl->isEnabled(), r.fileEnabled);
        // The expected edit text also goes through InFolder, so "@/fw.bin" is compared as a full
        // path and "" stays empty.
        EXPECT_EQ(platform::PathFromQString(form->Controls().FileNameEdit->text()),
                  InFolder(r.edit, start));
        EXPECT_EQ(platform::FromQString(form->Controls().Label3->text()), r.lines[0]);
        EXPECT_EQ(platform::FromQString(form->Controls().Label4->text()), r.lines[1]);
        EXPECT_EQ(platform::FromQString(form->Controls().Label5->text()), r.lines[2]);
        // The centre is computed from this form's actual frame, and each expected coordinate falls
        // back to it separately.
        const QPoint centred = Centred(*form);
        EXPECT_EQ(form->pos(), QPoint(r.left.value_or(centred.x()), r.top.value_or(centred.y())));
        // The focus: the port box, else the file control, else Next.
        QWidget* focus = r.portEnabled   ? static_cast<QWidget*>(form->Controls().PortComboBox)
                         : r.fileEnabled ? fileControl
                                         : static_cast<QWidget*>(form->Controls().NextButton);
        EXPECT_EQ(form->focusWidget(), focus);
        EXPECT_EQ(start.boxes.Count(), 0u);
        // The window is closed before the next row starts a new environment. The form itself is
        // destroyed when the loop iteration ends.
        form->close();
    }
}

// Only TurnOffLine2 is configured, so Label3 and Label5 are expected to be empty. The configured
// turn-on text and file label are expected to replace the form's own texts.
TEST(WizardStartup, ASingleInstructionStandsCentredAndConfiguredCaptionsReplaceTheForm) {
    WizardStart start;
    start.Config(".cfg", "TurnOffLine2=Switch the box off\r\nTurnOnLine=Switch the box on\r\n"
                         "FileNameLabel=&Firmware:\r\n");
    auto form = start.Show();
    EXPECT_EQ(form->Controls().Label3->text(), "");
    EXPECT_EQ(form->Controls().Label4->text(), "Switch the box off");
    EXPECT_EQ(form->Controls().Label5->text(), "");
    // The lone line in Label4 is expected to share Label6's alignment, x, y and width.
    EXPECT_EQ(form->Controls().Label4->alignment(), form->Controls().Label6->alignment());
    EXPECT_EQ(form->Controls().Label4->x(), form->Controls().Label6->x());
    EXPECT_EQ(form->Controls().Label4->y(), form->Controls().Label6->y());
    EXPECT_EQ(form->Controls().Label4->width(), form->Controls().Label6->width());
    EXPECT_EQ(form->Controls().Label6->text(), "Switch the box on");
    EXPECT_EQ(form->Controls().Label2->text(), "&Firmware:");
    // Two lines given: they keep their places.
    WizardStart second;
    second.Config(".cfg", "TurnOffLine1=Unplug\r\nTurnOffLine2=Switch the box off\r\n");
    auto other = second.Show();
    // With two lines given, Label4 keeps this fixed geometry, and the unconfigured texts stay at
    // the form's defaults.
    EXPECT_EQ(other->Controls().Label4->geometry(), QRect(16, 56, 417, 22));
    EXPECT_EQ(other->Controls().Label6->text(), "Turn device on");
    EXPECT_EQ(other->Controls().Label2->text(), "&File Name:");
}

// With no CfgPrg, "sennox" itself is preferred over "sennox.cmd". The second row expects
// sennox.cmd although sennox.sh was created first, so creation order does not decide. A bare name
// is expected only if it exists beside the program, and a path is kept without checking that it
// exists.
TEST(WizardStartup, TheConverterIsFoundBesideTheProgram) {
    struct Row {
        const char* name;
        std::string cfgPrg;                // CfgPrg= ("" none)
        std::vector<std::string> programs; // executables beside the program
        std::string found;                 // "@/" the program's folder
    };
    const Row rows[] = {
        {"sennox itself", "", {"sennox", "sennox.cmd"}, "@/sennox"},
        {"the first sennox.*", "", {"sennox.sh", "sennox.cmd"}, "@/sennox.cmd"},
        {"none", "", {}, ""},
        {"a bare name present", "conv", {"conv"}, "@/conv"},
        {"a bare name missing", "conv", {}, ""},
        {"a path, untested", "/opt/x/conv", {}, "/opt/x/conv"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WizardStart start;
        for (const std::string& program : r.programs) {
            start.Executable(program);
        }
        if (!r.cfgPrg.empty()) {
            start.Config(".cfg", "CfgPrg=" + r.cfgPrg + "\r\n");
        }
        auto form = start.Show();
        // An expected "" stays empty through InFolder, and "@/conv" becomes the full path beside
        // the program.
        EXPECT_EQ(form->Settings().FCfgPrg, InFolder(r.found, start));
    }
}

// StartPage=2 is expected to fall back to 1 when no file is configured, leaving page Start with
// Next enabled. With an existing configured fw.bin, it stays 2. Each block has its own scope, so
// the first form is destroyed before the second environment starts.
TEST(WizardStartup, StartPageTwoNeedsAFile) {
    {
        WizardStart start;
        start.Config(".cfg", "StartPage=2\r\n");
        auto form = start.Show();
        EXPECT_EQ(form->Settings().FStartPage, 1);
        EXPECT_EQ(form->State(), wsStart);
        EXPECT_EQ(form->CurrentPage(), "Start");
        EXPECT_TRUE(form->Controls().NextButton->isEnabled());
    }
    {
        WizardStart start;
        start.File("fw.bin");
        start.Config(".cfg", "StartPage=2\r\nFile=fw.bin\r\n");
        auto form = start.Show();
        EXPECT_EQ(form->Settings().FStartPage, 2);
    }
}

TEST(WizardStartup, ANegativeDelayMeansNone) {
    // "-5" is expected to become 0, while "700" is kept as 700.
    for (const auto& [text, delay] : {std::pair<std::string, int>{"-5", 0}, {"700", 700}}) {
        WizardStart start;
        start.Config(".cfg", "Delay=" + text + "\r\n");
        auto form = start.Show();
        EXPECT_EQ(form->Settings().FDelay, delay) << text;
    }
}

TEST(WizardStartup, StoredTextsComeBackWithinTheirBounds) {
    // This is 1 + 258 = 259 bytes, or 260 with the NUL. The first row expects this length back
    // unchanged. The second row adds "b" for 260 bytes and expects both values to read as empty.
    const std::string longPath = "/" + std::string(258, 'a'); // 259 bytes and the NUL: 260
    struct Row {
        std::string cfg;
        std::vector<std::pair<std::string, StoredValue>> stored;
        std::string edit;
        std::string lastCfgFile;
    };
    const Row rows[] = {
        {"", {{"File", longPath}, {"CfgFile", longPath}}, longPath, longPath},
        {"", {{"File", longPath + "b"}, {"CfgFile", longPath + "b"}}, "", ""},
        // The last parameter set comes back whichever item is asked for.
        {"Item=Sport\r\n" + kThreeImages,
         {{"CfgFile", std::string("/sets/bike.ini")}},
         "",
         "/sets/bike.ini"},
        {kThreeImages, {{"CfgFile", std::string("/sets/bike.ini")}}, "", "/sets/bike.ini"},
        // A number where a text belongs is no text.
        {"", {{"File", 7u}, {"CfgFile", 7u}}, "", ""},
    };
    for (const Row& r : rows) {
        WizardStart start;
        for (const std::string& file : kImageFiles) {
            start.File(file);
        }
        if (!r.cfg.empty()) {
            start.Config(".cfg", r.cfg + kItemSections);
        }
        // Every row stores something. The third and fourth rows expect the stored CfgFile back
        // whether or not an Item is configured.
        start.Store(r.stored);
        auto form = start.Show();
        EXPECT_EQ(platform::PathFromQString(form->Controls().FileNameEdit->text()), r.edit);
        // A number stored under File or CfgFile is expected to read as an empty text in both
        // places.
        EXPECT_EQ(form->LastCfgFile(), r.lastCfgFile);
    }
}

TEST(WizardStartup, NoRegistryOptionStillStoresThePositionAtClose) {
    WizardStart start;
    start.Plug("ttyUSB0");
    start.Store({{"Port", std::string("ttyUSB0")}});
    // -z sets FNoRegistry, but the stored port is still read and proposed.
    auto form = start.Show({"-z"});
    EXPECT_TRUE(form->Settings().FNoRegistry);
    // Reading is not writing: the stored port is still proposed.
    EXPECT_EQ(form->Controls().PortComboBox->currentText(), "ttyUSB0");
    form->move(30, 40);
    // The position is read back after move rather than assumed to be (30, 40), and it is compared
    // as the unsigned number the store holds.
    const QPoint where = form->pos();
    form->close();
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(platform::kTorvikKey));
    EXPECT_EQ(key.ReadNumber("Left"), static_cast<std::uint32_t>(where.x()));
    EXPECT_EQ(key.ReadNumber("Top"), static_cast<std::uint32_t>(where.y()));
    // Port keeps the value stored before the run, while File, Item and CfgFile are expected to be
    // absent after the close.
    EXPECT_EQ(key.ReadString("Port", 50), "ttyUSB0");
    for (const char* other : {"File", "Item", "CfgFile"}) {
        EXPECT_FALSE(key.ReadString(other, 1000).has_value()) << other;
    }
}

// Both windows use one environment, so the position stored when the first closes is read by the
// second. reset destroys the first form before the second is shown.
TEST(WizardStartup, ThePositionOfOneRunIsWhereTheNextOpens) {
    WizardStart start;
    auto first = start.Show();
    first->move(12, 34);
    const QPoint where = first->pos();
    first->close();
    first.reset();
    auto second = start.Show();
    EXPECT_EQ(second->pos(), where);
}

} // namespace
