/*
 * Checks the settings description that FormatSettingsDescription writes into a ParameterBlock
 * after BuildParameterBlock has filled it from INI text. Describe runs both steps in that order
 * and passes on the gear-lever extras and a base name. Description reads the text back from the
 * block's fixed buffer. The tests pin the exact main form, its fixed length and character set, the
 * order of its tags, the comment field, and the shorter gear-lever form.
 */
#include "converter/settings_description.h"
#include "tests/converter/ini_text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using converter::ParameterBlock;

// Every input begins with this settings section and its Id line.
const std::string kHead = "[Settings]\nId={6CA2B223-69BD-45dc-B27D-3D22763EEC06}\n";

// Builds into a fresh PreparedBlock so no earlier test leaves values behind. EXPECT_EQ rather than
// an assertion lets the formatting still run if building reports an error. The base name becomes
// the comment when the text has no Comment key.
ParameterBlock Describe(const std::string& text, const std::string& base = "set") {
    converter_test::IniText file(text);
    ParameterBlock b = converter::PreparedBlock();
    converter::ParameterSetExtras extras;
    EXPECT_EQ(converter::BuildParameterBlock(file.ini, b, extras), converter::BlockError::None);
    converter::FormatSettingsDescription(b, extras.gearLever, file.ini, base);
    return b;
}

std::string Description(const ParameterBlock& b) {
    // strnlen stops at 128 so that a buffer without a terminator still yields a bounded string.
    return std::string(b.SettingsDescription, strnlen(b.SettingsDescription, 128));
}

TEST(SettingsDescription, TheMainFormOfTheExample) {
    const ParameterBlock b =
        Describe(kHead + "GsfOn=10000\nRlfOn=10500\nRestartMode=2\nIgnitionCount=4\n"
                         "IgnitionCycleSize=720\nMinEngineSpeed=1800\nGsfT1=100\nGsfT2=250\n"
                         "GsfT3=200\nRlfT1=100\nRlfT2=100\n");
    // Values appear as fixed-width hex: GsfOn 10000 is 2710, RlfOn 10500 is 2904,
    // IgnitionCycleSize 720 is 02d0, GsfT2 250 is 00fa, MinEngineSpeed 1800 is M0708 and
    // RestartMode 2 is R02.
    const std::string expected =
        "Sba9f-0001 C07 D00 R02 N01 I04-02d0 F2710-251c-0000-0064-00fa-00c8-0000-0000 "
        "L2904-26f7-0064-0064 M0708 T0000-0000-0000-4050-03";
    EXPECT_EQ(Description(b), expected);
    // 127 characters leave byte 127 of the buffer for the terminator.
    EXPECT_EQ(expected.size(), 127u);
}

TEST(SettingsDescription, AlwaysOneHundredTwentySevenCharactersInLowerCase) {
    const std::string texts[] = {
        kHead,
        kHead + "MinEngineSpeed=-1\nGsfOn=65535\nRbdBegin=65535\nHardwareConfiguration=255\n",
        kHead + "MaxBreakDuration=5\nRestartMode=4\n",
    };
    for (const std::string& t : texts) {
        // The inputs are an empty section, values at their limits such as -1 and 65535, and
        // RestartMode 4. Each must still give the full 127-character form.
        const ParameterBlock b = Describe(t);
        const std::string d = Description(b);
        EXPECT_EQ(d.size(), 127u) << d;
        EXPECT_EQ(b.SettingsDescription[127], '\0');
        for (char c : d) {
            // Tags are capitals, digits are lower-case hexadecimal.
            const bool tag = std::string("SCDRNIFLMT").find(c) != std::string::npos;
            const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            EXPECT_TRUE(tag || hexDigit || c == '-' || c == ' ') << d;
        }
    }
    // No cycle size: the T tag is still there, all zero.
    EXPECT_NE(Description(Describe(kHead)).find(" T0000-0000-0000-0000-00"), std::string::npos);
}

TEST(SettingsDescription, DComesBeforeR) {
    const std::string d = Description(Describe(kHead + "MaxBreakDuration=5\nRestartMode=1\n"));
    // MaxBreakDuration 5 gives D05, and it must sit between C07 and R01.
    EXPECT_EQ(d.substr(0, 22), "Sba9f-0001 C07 D05 R01");
}

TEST(SettingsDescription, TheCommentKeepsSeventyThreeCharacters) {
    const std::string comment(80, 'c');
    const ParameterBlock b = Describe(kHead + "Comment=" + comment + "\n");
    // Only the first 73 of the 80 characters are kept, and EndMark, which follows the comment, is
    // still 0.
    EXPECT_EQ(std::string(b.Comment, 73), comment.substr(0, 73));
    EXPECT_EQ(b.EndMark, 0);
    // Without a Comment key the input's base name is the comment.
    const ParameterBlock named = Describe(kHead, "road bike");
    EXPECT_STREQ(named.Comment, "road bike");
    // A short comment is followed by zeros.
    const ParameterBlock shortOne = Describe(kHead + "Comment=ab\n");
    for (int i = 2; i < 73; ++i) {
        EXPECT_EQ(shortOne.Comment[i], '\0');
    }
}

TEST(SettingsDescription, TheGearLeverForm) {
    const ParameterBlock b = Describe(kHead + "Comment=not written\nRestartMode=1\n"
                                              "[GearLever]\nMin=0\nMax=255\nIdle=128\n"
                                              "UpshiftRollMovement=10\nUpshiftClawMeetsClaw=20\n"
                                              "UpshiftEndStop=30\nDownshiftRollMovement=200\n"
                                              "DownshiftClawMeetsClaw=210\nDownshiftEndStop=254\n");
    const std::string d = Description(b);
    // With a GearLever section the description switches to the G form, which has no D, I, F, L, M
    // or T tags. Max 255, Idle 128 and the six shift positions 10 to 254 appear as ff, 80 and 0a
    // to fe.
    EXPECT_EQ(d, "Sba9f-0001 C07 R01 N01 G1-ff-80-0a-14-1e-c8-d2-fe");
    EXPECT_EQ(d.size(), 49u);
    // The bytes after the 49 characters must be zero and hold nothing left from a longer form.
    for (int i = 49; i < 128; ++i) {
        EXPECT_EQ(b.SettingsDescription[i], '\0');
    }
    // Although the text has a Comment key, the gear-lever form leaves the comment all zero.
    for (char c : b.Comment) {
        EXPECT_EQ(c, '\0');
    }
}

} // namespace
