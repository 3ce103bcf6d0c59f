// Programming on the real road: torvik.bin from a package folder, which has
// sennox convert the set and programs it with the firmware into a simulated
// box on a pseudo-terminal; once from ZOR's run of TORVIK alone, once from
// ZOR's window with F9.
#include "configurator/loader_run.h"
#include "configurator/main_form.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "sim/simulated_box.h"
#include "tests/configurator/run_files.h"
#include "tests/configurator/zor_start.h"
#include "tools/bootloader_fixtures.h"
#include "tools/build_dirs.h"
#include "tools/loader_package.h"
#include "tools/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tools::TempDir;

sim::BoxConfig ExampleBox() {
    sim::BoxConfig config;
    config.identity.deviceInfo = tools::kExampleBoxDeviceInfo;
    return config;
}

class EndRecorder : public zor::LoaderListener {
public:
    void LoaderEnded(const platform::ProcessResult& result) override {
        std::lock_guard lock(mutex_);
        result_ = result;
    }
    platform::ProcessResult Result() {
        std::lock_guard lock(mutex_);
        return result_;
    }

private:
    std::mutex mutex_;
    platform::ProcessResult result_;
};

// A package folder, a simulated box that fits its firmware, and the
// environment ZOR and TORVIK run in.
class ProgrammingRoad : public ::testing::Test {
protected:
    // The box's pages: the firmware, and as page 0xDD exactly the block that
    // sennox makes from the set in setFile; no temporary file left.
    void ExpectBoxHoldsFirmwareAndSetOf(const std::string& setFile) {
        const std::optional<tools::Page> expected = tools::SennoxParameterPage(setFile);
        ASSERT_TRUE(expected.has_value());
        box.Stop();
        const auto pages = box.With([](sim::BoxProtocol& p) { return p.Pages('N'); });
        ASSERT_EQ(pages.count(0xDD), 1u);
        EXPECT_TRUE(std::equal(expected->begin(), expected->end(), pages.at(0xDD).begin()));
        const auto firmware = box.With([](sim::BoxProtocol& p) { return p.Pages('L'); });
        EXPECT_EQ(firmware.size(), tools::MakeExampleFirmware().FirmwareBlocks.size());
        EXPECT_TRUE(zor_test::TemporaryFiles(tmp.Path(), {"ZOR", "TVK"}).empty());
    }
    std::string Example() const { return tools::SourceDir() + "/examples/road-bike-gsf.ini"; }

    tools::LoaderPackage package;
    TempDir tmp;
    TempDir sets;
    zor_test::ZorStart zor{
        {.package = package.Folder(), .childEnvironment = {{"TMPDIR", tmp.Path()}}}};
    sim::SimulatedBox box{zor.env.Devices(), "ttyUSB0", ExampleBox()};
    EndRecorder ended;
};

TEST_F(ProgrammingRoad, BoxStoresFirmwareAndExactlyTheBlockSennoxMakesFromTheSet) {
    paramset::ParameterSet set{};
    ASSERT_TRUE(paramset::ReadParameterFile(set, Example()));
    zor::ProgrammingOrder order;
    order.block = set.Block;
    order.port = box.PortName();
    order.loaderPath = package / "torvik.bin";

    zor::LoaderRun run(&ended);
    ASSERT_EQ(run.Start(order).status, zor::ProgrammingStart::Started);
    const auto deadline = std::chrono::steady_clock::now() + tools::kDeadline;
    while (!run.JoinIfDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(run.Active()) << "TORVIK did not end";
    EXPECT_TRUE(ended.Result().Succeeded()) << "exit code " << ended.Result().exitCode;

    const std::string setFile = sets / "set.ini";
    ASSERT_TRUE(paramset::WriteParameterFile(order.block, setFile));
    ExpectBoxHoldsFirmwareAndSetOf(setFile);
}

// ZOR with an example set opened, F9: TORVIK's wizard connects, confirms
// and closes by itself (the package's torvik.cfg says so), and ZOR unlocks.
TEST_F(ProgrammingRoad, ZorWithF9ProgramsTheSetInItsEditorThroughTorvikAndSennox) {
    test_support::FakeMessageBoxes& boxes = zor.boxes;
    test_support::FakeFileDialogs& dialogs = zor.dialogs;
    const std::string example = sets / "road-bike.ini";
    fs::copy_file(Example(), example);
    std::unique_ptr<zor::TMainForm> form = zor.ShowActive();
    ASSERT_NE(form, nullptr);
    form->SetProgrammingObserver(&ended);
    dialogs.Choose(example);
    form->Controls().Open->trigger();
    ASSERT_TRUE(tools::ChoosePort(*form, box.PortName()));
    // The set as the editors hold it, saved by the user, is what SENNOX
    // converts for the comparison.
    const std::string saved = sets / "saved.ini";
    dialogs.Choose(saved);
    form->Controls().SaveAs->trigger();
    ASSERT_TRUE(fs::exists(saved));

    tools::PressF9(*form);
    EXPECT_TRUE(form->ProgrammingActive());
    EXPECT_FALSE(form->Controls().Exit->isEnabled());
    ASSERT_TRUE(zor_test::Eventually([&] { return !form->ProgrammingRunning(); }))
        << "ZOR did not unlock";
    EXPECT_FALSE(form->ProgrammingActive());
    EXPECT_TRUE(form->Controls().Exit->isEnabled());
    EXPECT_TRUE(ended.Result().Succeeded()) << "TORVIK's exit code " << ended.Result().exitCode;
    EXPECT_EQ(boxes.Count(), 0u);
    ExpectBoxHoldsFirmwareAndSetOf(saved);
    form->SetProgrammingObserver(nullptr);
    EXPECT_TRUE(form->close());
}

} // namespace
