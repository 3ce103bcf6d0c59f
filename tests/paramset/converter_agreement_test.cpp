// What ZOR writes, SENNOX builds into the box, and what the box reports back
// ZOR reads again: the three ends of a programming run must agree on every
// field they share.
#include "block_text.h"
#include "converter/parameter_block_builder.h"
#include "converter/settings_description.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "paramset/settings_message.h"
#include "random_block.h"
#include "tools/build_dirs.h"
#include "tools/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace paramset;
namespace fs = std::filesystem;

namespace {

// The fixture owns a temporary folder; dir_ is declared after temp_, so it is initialized from a
// folder that already exists.
class ConverterAgreementTest : public ::testing::Test {
protected:
    tools::TempDir temp_;
    const fs::path dir_{temp_.Path()};
};

// The converter's block of a parameter-set file, with its description.
bool Convert(const std::string& path, ParameterBlock& block) {
    converter::IniFile ini;
    ini.Load(path.c_str());
    // The build starts from converter::PreparedBlock(), not from what the caller's block held, so
    // nothing from an earlier loop pass is carried into this one.
    block = converter::PreparedBlock();
    converter::ParameterSetExtras extras;
    if (converter::BuildParameterBlock(ini, block, extras) != converter::BlockError::None)
        return false;
    // The description is formatted only after a successful build, from the built block, the gear
    // lever the build put into extras, the file and the name "base".
    converter::FormatSettingsDescription(block, extras.gearLever, ini, "base");
    return true;
}

std::string DescriptionText(const ParameterBlock& b) {
    // strnlen stops at the field's size, so a description that fills the whole field without a
    // terminator is still read without running past it.
    return std::string(b.SettingsDescription,
                       strnlen(b.SettingsDescription, sizeof b.SettingsDescription));
}

TEST_F(ConverterAgreementTest, WrittenSetsConvertAndReportBackUnchanged) {
    // A fixed seed makes the 200 records the same on every run, so a failure named by its record
    // index can be reproduced.
    std::mt19937 rng(1802);
    const std::string path = (dir_ / "set.ini").string();
    for (int i = 0; i < 200; ++i) {
        ParameterBlock zor = RandomExpressible(rng);
        // Sets the converter accepts.
        zor.RestartMode %= 5;
        zor.MaxBreakDuration %= 6;
        if (zor.CylinderCount > 4 || zor.CylinderCount == 0)
            zor.CylinderCount = 1;
        if (zor.CylinderCount > 1)
            zor.IgnitionCount = zor.CylinderCount;
        ASSERT_TRUE(WriteParameterFile(zor, path));

        ParameterBlock box;
        ASSERT_TRUE(Convert(path, box)) << "record " << i;
        // The converter gives a function that is not carried no times.
        ParameterBlock expected = zor;
        if (!GsfValid(zor))
            expected.GsfT1 = expected.GsfT2 = expected.GsfT3 = kTimeUnused;
        if (!RlfValid(zor))
            expected.RlfT1 = expected.RlfT2 = kTimeUnused;
        // The description is the converter's own output and has no counterpart in the random
        // record, so it is copied over before the byte compare.
        std::memcpy(expected.SettingsDescription, box.SettingsDescription,
                    sizeof box.SettingsDescription);
        ASSERT_EQ(DescribeBlock(box), DescribeBlock(expected)) << "record " << i;
        // The DescribeBlock text names the field that differs; the memcmp after it also catches
        // any byte the text leaves out.
        ASSERT_EQ(std::memcmp(&box, &expected, sizeof box), 0) << "record " << i;

        // The box reports its description and comment; ZOR reads them back.
        ParameterBlock reported;
        ASSERT_TRUE(ParseSettingsMessage(reported, CommentText(box), DescriptionText(box)));
        // What is parsed back from the comment and description carries no Pop values and no
        // description text, so the expectation zeroes them before the compare.
        expected.PopRpm0 = expected.PopRpm1 = 0;
        expected.PopSet0 = expected.PopSet1 = 0;
        std::memset(expected.SettingsDescription, 0, sizeof expected.SettingsDescription);
        ASSERT_EQ(DescribeBlock(reported), DescribeBlock(expected)) << "record " << i;
    }
}

TEST_F(ConverterAgreementTest, ExampleSetsReadAlikeInZorAndTheBox) {
    const std::string source = tools::SourceDir();
    int mainForm = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "examples")) {
        if (entry.path().extension() != ".ini")
            continue;
        SCOPED_TRACE(entry.path().string());
        ParameterSet zor;
        if (!ReadParameterFile(zor, entry.path().string()))
            continue;
        ParameterBlock box;
        ASSERT_TRUE(Convert(entry.path().string(), box));
        const std::string description = DescriptionText(box);
        if (description.size() != 127)
            continue; // the gear-lever form
        ++mainForm;
        ParameterBlock reported;
        ASSERT_TRUE(ParseSettingsMessage(reported, CommentText(box), description));
        ParameterBlock expected = zor.Block;
        expected.PopRpm0 = expected.PopRpm1 = 0;
        expected.PopSet0 = expected.PopSet1 = 0;
        EXPECT_EQ(DescribeBlock(reported), DescribeBlock(expected));
    }
    // At least one example must reach the comparison, so skipping every file cannot let the test
    // pass.
    EXPECT_GE(mainForm, 1);
}

} // namespace
