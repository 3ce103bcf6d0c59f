// A bootloader file whose name is not valid UTF-8 is programmed like any
// other: from the command line, from "sfxcmd", from the settings store and
// from the file dialog, the name reaches the file system as the bytes it
// is, also after the file edit has shown it.
#include "library/bootloader_files.h"
#include "loader/loader_exit_code.h"
#include "loader/main_form.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "sim/simulated_box.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tools/bootloader_fixtures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::Eventually;

// Latin-1 "fw\xff.bin" as a file name: a byte that no UTF-8 text holds.
const std::string kName = "fw\xff.bin";

// Each test starts from a fresh WizardStart with a simulated box on ttyUSB0 and a three-block
// firmware written to a file named kName. This lets the same bytes reach every path the name can
// take.
class FileNameBytes : public ::testing::Test {
public:
    void SetUp() override {
        box_ = std::make_unique<sim::SimulatedBox>(start.Devices(), "ttyUSB0");
        path = start.File(kName, tools::Bytes(firmware_));
        // Reset so that the exit code checked afterwards comes from this test's own run, not from
        // an earlier one.
        LoaderExitCode = kExitNothingRan;
    }
    void TearDown() override {
        // A window the test left open is closed before it is destroyed; a form that already closed
        // itself, as after programming, is only released.
        if (form && !form->Closed()) {
            form->close();
        }
        form.reset();
    }

    // The firmware's pages that the box stored.
    std::size_t PagesStored() {
        // Runs inside the box's own access to its protocol state and counts the pages it holds for
        // 'L'.
        return box_->With([](sim::BoxProtocol& p) { return p.Pages('L').size(); });
    }

    wizard_test::WizardStart start;
    // Built at construction, before SetUp runs, so SetUp can write its bytes to the file.
    TBootloaderFile firmware_ = tools::MakeFirmware({.blocks = 3});
    std::unique_ptr<sim::SimulatedBox> box_;
    std::string path;
    std::unique_ptr<TMainForm> form;
};

TEST_F(FileNameBytes, AnArgumentIsProgrammedAndTheXPortKept) {
    // Programming from the command line runs to the end and closes the form by itself; on failure
    // the page it stopped on is printed.
    form = start.Show({"-t2", "-f7", "-z", "-x", "ttyUSB0", path});
    ASSERT_TRUE(Eventually([&] { return form->Closed(); })) << form->CurrentPage().toStdString();
    EXPECT_EQ(LoaderExitCode, kExitProgrammed);
    // Each firmware block must have arrived as one stored page.
    EXPECT_EQ(PagesStored(), firmware_.FirmwareBlocks.size());
    // The port the box was reached on must still be the one the port combo box shows after the
    // run.
    EXPECT_EQ(box_->PortName(),
              platform::FromQString(form->Controls().PortComboBox->currentText()));
    EXPECT_EQ(start.boxes.Count(), 0u);
}

// Where the name comes from, and what the user does before Next.
struct Source {
    const char* what;
    std::function<void(FileNameBytes&)> before;  // before the window shows
    std::vector<std::string> arguments;          // after the program's entry
    std::function<void(FileNameBytes&)> onStart; // on page "Start"
};

// Lets gtest print a parameter by its label instead of its raw bytes.
void PrintTo(const Source& source, std::ostream* out) {
    *out << source.what;
}

class FileNameSources : public FileNameBytes, public ::testing::WithParamInterface<Source> {};

TEST_P(FileNameSources, NextReadsTheBoxWithTheFileAndStoresItsName) {
    const Source& source = GetParam();
    std::optional<test_support::ScopedEnv> sfxcmd;
    // For this source the name comes only from the sfxcmd environment variable, quoted after a
    // program name, and the optional holds that setting for the rest of the test.
    if (std::string(source.what) == "sfxcmd") {
        sfxcmd.emplace("sfxcmd", "setup.exe \"" + path + "\"");
    }
    if (source.before) {
        source.before(*this);
    }
    std::vector<std::string> arguments = source.arguments;
    // The path is made in SetUp, after the parameters were built, so "@" stands in for it in an
    // argument list.
    for (std::string& argument : arguments) {
        if (argument == "@") {
            argument = path;
        }
    }
    form = start.Show(arguments);
    if (source.onStart) {
        source.onStart(*this);
    }
    // Next reads the box with the chosen file; only reaching the Info page shows that the file was
    // opened by its bytes.
    QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return form->CurrentPage() == "Info"; }))
        << form->CurrentPage().toStdString();
    EXPECT_EQ(start.boxes.Count(), 0u);
    EXPECT_TRUE(form->Controls().NextButton->isEnabled());

    // The name must be stored under File exactly as its bytes, read back here with a bound of 260.
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(std::string(platform::kTorvikKey)));
    EXPECT_EQ(key.ReadString("File", 260), std::optional<std::string>(path));
}

// The last argument names each instance after its label, which gtest needs to be a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Sources, FileNameSources,
    ::testing::Values(Source{"argument", nullptr, {"-x", "ttyUSB0", "@"}, nullptr},
                      Source{"sfxcmd", nullptr, {"-x", "ttyUSB0"}, nullptr},
                      Source{"store",
                             [](FileNameBytes& t) {
                                 // The store alone gives both file and port, so this source passes
                                 // no arguments.
                                 t.start.Store({{"File", t.path}, {"Port", "ttyUSB0"}});
                             },
                             {},
                             nullptr},
                      Source{"dialog",
                             nullptr,
                             {"-x", "ttyUSB0"},
                             [](FileNameBytes& t) {
                                 // The dialog is primed with the path before the file button opens
                                 // it.
                                 t.start.dialogs.Choose(t.path);
                                 QTest::mouseClick(t.form->Controls().FileNameButton,
                                                   Qt::LeftButton);
                             }}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.what); });

// A name typed over the one from the command line replaces it, and the settings store gets the
// typed name, not the shown one.
TEST_F(FileNameBytes, ANameTheUserTypesOverTheShownOneIsTheOneOpened) {
    const std::string other = start.File("other.bin", tools::Bytes(firmware_));
    form = start.Show({"-x", "ttyUSB0", path});
    form->Controls().FileNameEdit->setFocus();
    // Selecting all first makes the typed text replace the shown name instead of being inserted
    // into it.
    form->Controls().FileNameEdit->selectAll();
    QTest::keyClicks(form->Controls().FileNameEdit, platform::PathToQString(other));
    QTest::mouseClick(form->Controls().NextButton, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return form->CurrentPage() == "Info"; }));
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(std::string(platform::kTorvikKey)));
    EXPECT_EQ(key.ReadString("File", 260), std::optional<std::string>(other));
}

} // namespace
