/*
 * Checks the helpers that build the loader wizard's visible texts. They cover which instruction
 * lines appear for each port and file choice, how a parameter-set caption takes a file name, and
 * how serial numbers, firmware and data sets are shown. They also cover how a device error status
 * is filled and cut to length. Each test calls one helper with fixed inputs and compares the exact
 * string or id triple it returns.
 */
#include "forms/torvik_strings.h"
#include "loader/wizard_texts.h"
#include "tools/bootloader_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each row pairs the two choice flags with the three string ids expected for them, and the four
// rows cover every combination of the two flags.
TEST(WizardTexts, InstructionLinesFollowWhatTheUserMayChoose) {
    struct Row {
        bool port, file;
        std::array<int, 3> ids;
    } rows[] = {
        {false, false, {forms::tsFixedLine1, forms::tsFixedLine2, forms::tsFixedLine3}},
        {true, false, {forms::tsPortLine1, forms::tsPortLine2, forms::tsPortLine3}},
        {false, true, {forms::tsFileLine1, forms::tsFileLine2, forms::tsFileLine3}},
        {true,
         true,
         {forms::tsPortAndFileLine1, forms::tsPortAndFileLine2, forms::tsPortAndFileLine3}},
    };
    for (const Row& row : rows) {
        // The streamed flags identify the failing row, since the range loop gives no index.
        EXPECT_EQ(InstructionLineIds(row.port, row.file), row.ids) << row.port << row.file;
    }
}

TEST(WizardTexts, TheFirstStarOfTheParameterSetCaptionIsTheFilesName) {
    // Only the name after the last slash replaces the star: "/home/u/sets/Bike.ini" gives
    // "Bike.ini".
    EXPECT_EQ(ParameterSetCaption("Program *", "/home/u/sets/Bike.ini"), "Program Bike.ini");
    // A second star stays as literal text.
    EXPECT_EQ(ParameterSetCaption("* and *", "Bike.ini"), "Bike.ini and *");
    // A caption without a star comes back unchanged and the file name is not used.
    EXPECT_EQ(ParameterSetCaption("Program", "/sets/Bike.ini"), "Program");
    // A Windows-style path names its file after the last backslash only once
    // turned; the caption shows the name part as this system sees it.
    EXPECT_EQ(ParameterSetCaption("%s *", "/tmp/ZOR1a2b.tmp"), "%s ZOR1a2b.tmp");
}

// Builds a firmware record for the text tests; strncpy copies at most one byte less than the name
// buffer, so longer names are cut short.
TFirmwareInfo Firmware(const char* name, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                       std::uint32_t b, std::uint32_t d) {
    TFirmwareInfo f;
    std::strncpy(f.name, name, sizeof f.name - 1);
    f.V1 = v1;
    f.V2 = v2;
    f.V3 = v3;
    f.B = b;
    f.D = d;
    return f;
}

TEST(WizardTexts, TheBoxAndTheFileAreShownAsThePageSaysThem) {
    // The all-ones serial prints as -1, so the value is read as signed.
    EXPECT_EQ(SerialNumberText(0xFFFFFFFFu), "-1");
    EXPECT_EQ(SerialNumberText(123456), "123456");
    EXPECT_EQ(DeviceFirmwareText(Firmware("ZOR", 2, 1, 0, 7, 1)), "ZOR V2.1.0.7");
    // A zero D makes the device text empty, while FirmwareText below shows the same record in
    // full.
    EXPECT_EQ(DeviceFirmwareText(Firmware("ZOR", 2, 1, 0, 7, 0)), "");
    EXPECT_EQ(FirmwareText(Firmware("ZOR", 2, 1, 0, 7, 0)), "ZOR V2.1.0.7");
    // V1 of all ones prints as -1 while V2 of 65535 stays positive, so the fields are not
    // formatted alike.
    EXPECT_EQ(FirmwareText(Firmware("Big", 0xFFFFFFFFu, 65535, 0, 1, 0)), "Big V-1.65535.0.1");
}

TEST(WizardTexts, TheDataSetIsItsTitleWithItsTimeWhenItHasOne) {
    // A zero time stamp counts as no time, so only the title is shown.
    EXPECT_EQ(DataSetText(tools::MakeData({.title = "Road bike", .timeStamp = 0})), "Road bike");
    // 2012-05-04 13:22:01 is 389452921 seconds after 2000-01-01.
    EXPECT_EQ(DataSetText(tools::MakeData({.title = "Road bike", .timeStamp = 389452921})),
              "Road bike (2012-05-04 13:22:01)");
    // A firmware record gives no data-set text.
    EXPECT_EQ(DataSetText(tools::MakeFirmware()), "");
}

TEST(WizardTexts, TheBoxsErrorTextFillsTheFormatAndIsShortenedToFit) {
    EXPECT_EQ(DeviceErrorStatus("Programming error (%s)!", "CRC"), "Programming error (CRC)!");
    // Only the first "%s" is filled; other conversions stay as they are.
    EXPECT_EQ(DeviceErrorStatus("%d %s %s %n", "x"), "%d x %s %n");
    EXPECT_EQ(DeviceErrorStatus("No placeholder", "x"), "No placeholder");
    const std::string longText(300, 'e');
    const std::string made = DeviceErrorStatus("Programming error (%s)!", longText);
    // A 300-character text pushes the result past kMaxStatusLength; the result is exactly the
    // limit long and still ends with the format's tail, so only the inserted text is shortened.
    EXPECT_EQ(made.size(), kMaxStatusLength);
    EXPECT_EQ(made.substr(made.size() - 2), ")!");
    // A configured format longer than the limit is shown whole, without the
    // box's text.
    const std::string longFormat(250, 'f');
    EXPECT_EQ(DeviceErrorStatus(longFormat + "%s", "x"), longFormat);
}

} // namespace
