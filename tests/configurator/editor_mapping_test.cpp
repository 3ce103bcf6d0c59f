// A parameter record shown in ZOR's window and read back from it: the
// window's round trip is the editor mapping's own, for the example sets and
// for records of every shape the file format can express.
#include "configurator/main_form.h"
#include "paramset/app_settings.h"
#include "paramset/parameter_set_reader.h"
#include "tests/configurator/zor_start.h"
#include "tests/paramset/random_block.h"
#include "tools/build_dirs.h"

#include <QPlainTextEdit>
#include <array>
#include <cstdlib>
#include <random>
#include <string>

namespace zor_test {
namespace {

using Bytes = std::array<std::uint8_t, paramset::kParameterBlockSize>;

Bytes ToBytes(const paramset::ParameterBlock& block) {
    std::uint8_t bytes[paramset::kParameterBlockSize];
    paramset::BlockToBytes(block, bytes);
    Bytes result;
    std::copy(std::begin(bytes), std::end(bytes), result.begin());
    return result;
}

// The record read back from the editors.
paramset::ParameterBlock ReadBack(zor::TMainForm& form, bool& usable) {
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    usable = form.EditorsToBlock(block);
    return block;
}

// What the editor mapping alone makes of the record.
paramset::ParameterBlock MappedByTheModel(const paramset::ParameterBlock& block, bool& usable) {
    paramset::TAppSettings settings;
    paramset::BlockToAppSettings(block, settings);
    paramset::ParameterSet set;
    paramset::InitParameterBlock(set.Block);
    usable = paramset::AppSettingsToBlock(set, settings);
    return set.Block;
}

std::string Example(const std::string& name) {
    return tools::SourceDir() + "/examples/" + name;
}

TEST(EditorMappingTest, EachExampleSetComesBackFromTheEditorsAsTheModelMapsIt) {
    ZorStart w;
    w.Open();
    // Showing a set leaves the modified mark as it was.
    w.C().VehicleTypeComboBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w.C().VehicleTypeComboBox, Qt::Key_Down);
    ASSERT_TRUE(w.Form().Modified());
    for (const char* name : {"road-bike-gsf.ini", "road-bike-rbd.ini", "gear-lever.ini"}) {
        SCOPED_TRACE(name);
        paramset::ParameterSet set;
        ASSERT_TRUE(paramset::ReadParameterFile(set, Example(name)));
        ASSERT_TRUE(w.Form().BlockToEditors(set.Block));
        EXPECT_TRUE(w.Form().Modified());
        EXPECT_FALSE(w.Form().DescriptionAutomatic());
        bool usable = false;
        bool modelUsable = false;
        const paramset::ParameterBlock back = ReadBack(w.Form(), usable);
        EXPECT_TRUE(usable);
        EXPECT_EQ(ToBytes(back), ToBytes(MappedByTheModel(set.Block, modelUsable)));
        // Every value lies within the fields' limits, so nothing was
        // corrected: the set comes back as it was read, except that the
        // mapping gives a lamp function that is off the standard times
        // (the rev bar set's unused GSF and RLF times).
        paramset::ParameterBlock expected = set.Block;
        if (std::string(name) == "road-bike-rbd.ini") {
            expected.GsfT1 = 100, expected.GsfT2 = 250, expected.GsfT3 = 200;
            expected.RlfT1 = 100, expected.RlfT2 = 100;
        }
        EXPECT_EQ(ToBytes(back), ToBytes(expected));
    }
    // The gear lever's set holds values the lists cannot show (a restart
    // mode without an item for four cylinders, a lamp that switches off at
    // 96 percent, its own flash time): the expert settings carry them.
    EXPECT_EQ(platform::FromQString(w.C().Memo->toPlainText()),
              "RestartMode=1\nGsfOff=96%\nGsfMode=1\nGsfT1=80\n");
    EXPECT_EQ(Text(*w.C().MinEngineSpeedComboBox), "2000");
    EXPECT_EQ(Text(*w.C().StartComboBox), "12500");
    EXPECT_EQ(Text(*w.C().StopComboBox), "0");
}

// Records of random shapes (most with values that the lists cannot show and
// that travel through the expert settings): the window gives back what the
// mapping of the model gives, so it adds no change of its own.
TEST(EditorMappingTest, RandomRecordsComeBackAsTheModelMapsThem) {
    ZorStart w;
    w.Open();
    std::mt19937 rng(19);
    for (int i = 0; i < 300; ++i) {
        const paramset::ParameterBlock block = RandomExpressible(rng);
        SCOPED_TRACE(i);
        ASSERT_TRUE(w.Form().BlockToEditors(block));
        bool usable = false;
        bool modelUsable = false;
        const paramset::ParameterBlock back = ReadBack(w.Form(), usable);
        const paramset::ParameterBlock model = MappedByTheModel(block, modelUsable);
        EXPECT_EQ(usable, modelUsable);
        ASSERT_EQ(ToBytes(back), ToBytes(model));
    }
}

// A description equal to the automatic one is taken as automatic: it comes
// back empty, and the edit shows it in grey.
TEST(EditorMappingTest, ADescriptionEqualToTheAutomaticOneIsAutomatic) {
    ZorStart w;
    w.Open();
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    block.MaxBreakDuration = 1;
    paramset::SetComment(block, "Off-road, Cyl=4");
    ASSERT_TRUE(w.Form().BlockToEditors(block));
    EXPECT_TRUE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(platform::FromQString(w.C().DescriptionEdit->text()), "Off-road, Cyl=4");
    bool usable = false;
    EXPECT_EQ(paramset::CommentText(ReadBack(w.Form(), usable)), "");

    paramset::SetComment(block, "Off-road bike");
    ASSERT_TRUE(w.Form().BlockToEditors(block));
    EXPECT_FALSE(w.Form().DescriptionAutomatic());
    EXPECT_EQ(paramset::CommentText(ReadBack(w.Form(), usable)), "Off-road bike");
}

// A value the lists cannot show disables its list (shown as -1, in the
// colour of a button's face) and stands in the expert settings; the set
// still comes back whole.
TEST(EditorMappingTest, ValuesTheListsCannotShowTravelThroughTheExpertSettings) {
    ZorStart w;
    w.Open();
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    block.CylinderCount = 1;
    block.IgnitionCount = 5;
    block.MaxBreakDuration = 3;
    block.RestartMode = 1;
    block.MinEngineSpeed = 300;
    block.GsfOn = 500;
    block.GsfOff = 475;
    ASSERT_TRUE(w.Form().BlockToEditors(block));
    const zor::Ui::TMainForm& c = w.C();
    for (QComboBox* box :
         {c.VehicleTypeComboBox, c.CylinderCountComboBox, c.FiringOrderComboBox,
          c.FlashLampModeComboBox, c.RestartModeComboBox, c.MinEngineSpeedComboBox}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::Active, QPalette::Button));
    }
    EXPECT_EQ(c.CylinderCountComboBox->currentIndex(), -1);
    EXPECT_EQ(c.FiringOrderComboBox->currentIndex(), -1);
    EXPECT_EQ(c.FlashLampModeComboBox->currentIndex(), -1);
    EXPECT_FALSE(c.StartComboBox->isVisible());
    EXPECT_EQ(Text(*c.MinEngineSpeedComboBox), "");
    EXPECT_EQ(Text(*c.IgnitionCycleSizeComboBox), "720 (standard)");
    EXPECT_EQ(platform::FromQString(c.Memo->toPlainText()),
              "MaxBreakDuration=3\nIgnitionCount=5\nCylinderCount=1\nGsfOn=500\n"
              "RestartMode=1\nMinEngineSpeed=300\n");
    // Only the Expert level can show these; the description says so.
    EXPECT_FALSE(c.Novice->isEnabled());
    EXPECT_FALSE(c.Advanced->isEnabled());
    EXPECT_EQ(w.Form().AutoDescription(), "...");
    bool usable = false;
    EXPECT_EQ(ToBytes(ReadBack(w.Form(), usable)), ToBytes(block));
    EXPECT_TRUE(usable);

    // A new set brings every list back.
    c.New->trigger();
    EXPECT_TRUE(c.CylinderCountComboBox->isEnabled());
    EXPECT_EQ(c.MinEngineSpeedComboBox->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(Text(*c.MinEngineSpeedComboBox), "1800 (standard)");
    EXPECT_EQ(w.Form().ShownLevel(), zor::TDetailLevel::Novice);
    EXPECT_TRUE(c.Memo->toPlainText().isEmpty());
}

} // namespace
} // namespace zor_test
