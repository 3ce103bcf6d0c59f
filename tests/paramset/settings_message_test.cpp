/*
 * Checks ParseSettingsMessage, which fills a parameter block from a comment and from a
 * space-separated report. The report opens with an S tag holding signature and version, followed
 * by lettered tags of dash-separated hex numbers. The parser first gives the block its initial
 * values and the comment, so any tag it skips or cannot read leaves that initial value; the defect
 * cases start from a block of 0x77 bytes to show this. Further tests bound how far it reads into
 * either text. A local Describe prints a block in the report's own form, so random records can be
 * parsed back.
 */
#include "block_text.h"
#include "paramset/settings_message.h"
#include "random_block.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace paramset;

namespace {

// This is the report of an initial block with GsfOn 10000 (2710), GsfOff 9500 (251c), RlfOn 10500
// (2904) and RlfOff 9975 (26f7); every other field matches Initial.
const char kExample[] =
    "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
    "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03";

// An initial block with the given comment, the baseline every expectation here starts from.
ParameterBlock Initial(const char* comment = "") {
    ParameterBlock b;
    InitParameterBlock(b);
    SetComment(b, comment);
    return b;
}

TEST(SettingsMessageTest, ExampleReportParses) {
    ParameterBlock b;
    ASSERT_TRUE(ParseSettingsMessage(b, "Road 4 cyl", kExample));
    ParameterBlock expected = Initial("Road 4 cyl");
    expected.GsfOn = 10000, expected.GsfOff = 9500;
    expected.RlfOn = 10500, expected.RlfOff = 9975;
    EXPECT_EQ(DescribeBlock(b), DescribeBlock(expected));
    EXPECT_EQ(std::memcmp(&b, &expected, sizeof b), 0);
}

struct MessageCase {
    const char* name;
    std::string settings;
    bool result;
    void (*change)(ParameterBlock&);
};

TEST(SettingsMessageTest, DefectsKeepTheInitialValues) {
    // Only low bits are kept: C1ff sets 0xFF, and I123-12345 gives 0x23 and 0x2345. A tag stops at
    // the first number it cannot read, so F2710-251c-zz sets only the first two fields and "I06
    // 02d0" sets only the count. Negative numbers and numbers past 32 bits are ignored, but later
    // tags are still read, and the first of two D tags wins.
    const MessageCase cases[] = {
        {"other version", "Sba9f-0002 C00 M0001", false, nullptr},
        {"other signature", "Sba9e-0001 C00", false, nullptr},
        {"signature without version", "Sba9f C00", false, nullptr},
        {"empty", "", false, nullptr},
        {"no S at all", "sba9f-0001 C00", false, nullptr},
        {"negative signature", "S-ba9f-0001", false, nullptr},
        {"ends after the signature", "Sba9f-0001", true, nullptr},
        {"S after other text", "xx Sba9f-0001 M0001", true,
         [](ParameterBlock& b) { b.MinEngineSpeed = 1; }},
        {"gear-lever form", "Sba9f-0001 C07 R03 N01 G1-00-10-20-30-40-50-60-ff", true,
         [](ParameterBlock& b) { b.RestartMode = 3; }},
        {"malformed third F field", "Sba9f-0001 F2710-251c-zz-0064-00fa-00c8-0000-0000", true,
         [](ParameterBlock& b) { b.GsfOn = 10000, b.GsfOff = 9500; }},
        {"missing separator", "Sba9f-0001 I06 02d0", true,
         [](ParameterBlock& b) { b.IgnitionCount = 6; }},
        {"low bits into narrow fields", "Sba9f-0001 C1ff I123-12345", true,
         [](ParameterBlock& b) {
             b.HardwareConfiguration = 0xFF, b.IgnitionCount = 0x23, b.IgnitionCycleSize = 0x2345;
         }},
        {"negative numbers leave the field", "Sba9f-0001 M-5 I-1-0168", true,
         [](ParameterBlock& b) { b.IgnitionCycleSize = 360; }},
        {"high bit means negative", "Sba9f-0001 Mffffffff", true, nullptr},
        {"eight digits are read", "Sba9f-0001 M0001fffe", true,
         [](ParameterBlock& b) { b.MinEngineSpeed = 0xFFFE; }},
        {"more than 32 bits are not read", "Sba9f-0001 M123456789 D01", true,
         [](ParameterBlock& b) { b.MaxBreakDuration = 1; }},
        {"very long number not read", "Sba9f-0001 M" + std::string(200, '1'), true, nullptr},
        {"prefix and blanks as a scan takes them", "Sba9f-0001 M 0x10 N+2", true,
         [](ParameterBlock& b) { b.MinEngineSpeed = 16, b.CylinderCount = 2; }},
        {"garbage after the signature", "Sba9f-0001 \x01\xff###", true, nullptr},
        {"upper-case digits are taken for tags", "SBA9F-0001 C07 F2710-251c", true, nullptr},
        {"first letter wins", "Sba9f-0001 D01 D02", true,
         [](ParameterBlock& b) { b.MaxBreakDuration = 1; }},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterBlock b;
        // Every byte is 0x77, so any field the parser fails to set breaks both comparisons.
        std::memset(&b, 0x77, sizeof b);
        // Even when the result is false, the block must hold Initial("note").
        EXPECT_EQ(ParseSettingsMessage(b, "note", c.settings), c.result);
        ParameterBlock expected = Initial("note");
        if (c.change)
            c.change(expected);
        EXPECT_EQ(DescribeBlock(b), DescribeBlock(expected));
        EXPECT_EQ(std::memcmp(&b, &expected, sizeof b), 0);
    }
}

TEST(SettingsMessageTest, CommentKeepsItsFirst73Characters) {
    ParameterBlock b;
    // 100 characters are given; only the first 73 are kept, and EndMark is 0 after them.
    const std::string comment = std::string(73, 'a') + std::string(27, 'b');
    ASSERT_TRUE(ParseSettingsMessage(b, comment, kExample));
    EXPECT_EQ(CommentText(b), std::string(73, 'a'));
    EXPECT_EQ(b.EndMark, 0);
}

TEST(SettingsMessageTest, NeverReadsPastTheLongestReport) {
    // Texts without a terminator in buffers of exactly their largest size:
    // AddressSanitizer reports any read beyond them.
    auto settings = std::make_unique<char[]>(kSettingsMessageMax);
    // Blanks fill the gap, so the only tags are the signature at the start and M01 ending on the
    // buffer's last byte.
    std::memset(settings.get(), ' ', kSettingsMessageMax);
    std::memcpy(settings.get(), "Sba9f-0001", 10);
    std::memcpy(settings.get() + kSettingsMessageMax - 3, "M01", 3);
    auto comment = std::make_unique<char[]>(kCommentMessageMax);
    std::memset(comment.get(), 'c', kCommentMessageMax);
    ParameterBlock b;
    ASSERT_TRUE(ParseSettingsMessage(b, std::string_view(comment.get(), kCommentMessageMax),
                                     std::string_view(settings.get(), kSettingsMessageMax)));
    // M01 at the very end is still read, so the parser reads up to the limit and, as the sanitizer
    // checks, not past it.
    EXPECT_EQ(b.MinEngineSpeed, 1);
    // The unterminated comment buffer is likewise cut to 73 characters.
    EXPECT_EQ(CommentText(b), std::string(73, 'c'));

    // Longer texts are cut: a tag beyond 255 characters is not read, and a
    // number is cut at the limit.
    std::string text = "Sba9f-0001" + std::string(240, ' ') + "M0123" + " N02";
    ASSERT_EQ(text.find('M'), 250u);
    ASSERT_TRUE(ParseSettingsMessage(b, "", text));
    EXPECT_EQ(b.MinEngineSpeed, 0x0123);
    // Two more blanks push M to 252, so only M01 fits and the value becomes 0x01. CylinderCount
    // keeps its initial 1 because N02 is never reached.
    text.insert(250, 2, ' ');
    ASSERT_TRUE(ParseSettingsMessage(b, "", text));
    EXPECT_EQ(b.MinEngineSpeed, 0x01);
    EXPECT_EQ(b.CylinderCount, 1);
    // A NUL ends the text.
    ASSERT_TRUE(ParseSettingsMessage(b, "", std::string("Sba9f-0001\0 M0005", 17)));
    // Parsing stops at the NUL, so MinEngineSpeed keeps its initial 1800, the M0708 of kExample.
    EXPECT_EQ(b.MinEngineSpeed, 1800);
}

// The converter's main-form description of a record.
std::string Describe(const ParameterBlock& b) {
    // Holds 127 characters plus the terminator, the length the round trip below asserts.
    char text[160];
    std::snprintf(text, sizeof text,
                  "S%04x-%04x C%02x D%02x R%02x N%02x I%02x-%04x "
                  "F%04x-%04x-%04x-%04x-%04x-%04x-%04x-%04x L%04x-%04x-%04x-%04x M%04x "
                  "T%04x-%04x-%04x-%04x-%02x",
                  b.Signature, b.FormatVersion, b.HardwareConfiguration, b.MaxBreakDuration,
                  b.RestartMode, b.CylinderCount, b.IgnitionCount, b.IgnitionCycleSize, b.GsfOn,
                  b.GsfOff, b.GsfT0, b.GsfT1, b.GsfT2, b.GsfT3, b.RbdBegin, b.RbdEnd, b.RlfOn,
                  b.RlfOff, b.RlfT1, b.RlfT2, b.MinEngineSpeed, b.TcRpmMin, b.TcRpmOn, b.TcRpmOff,
                  b.TcFlashCycle, b.TcCount);
    return text;
}

TEST(SettingsMessageTest, DescriptionsParseBackToTheirFields) {
    EXPECT_EQ(Describe([] {
                  ParameterBlock b = Initial();
                  b.GsfOn = 10000, b.GsfOff = 9500, b.RlfOn = 10500, b.RlfOff = 9975;
                  return b;
              }()),
              kExample);
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        ParameterBlock b = RandomExpressible(rng);
        const std::string description = Describe(b);
        // Every field is printed with a fixed number of digits, so any record gives 127
        // characters.
        ASSERT_EQ(description.size(), 127u);
        // Not described: they come back with their initial values.
        b.PopRpm0 = b.PopRpm1 = 0;
        b.PopSet0 = b.PopSet1 = 0;
        ParameterBlock back;
        // The comment is passed separately because the report does not carry it.
        ASSERT_TRUE(ParseSettingsMessage(back, CommentText(b), description));
        ASSERT_EQ(DescribeBlock(back), DescribeBlock(b)) << description;
        ASSERT_EQ(std::memcmp(&back, &b, sizeof b), 0);
    }
}

} // namespace
