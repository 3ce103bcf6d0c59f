// Reading the bootloader's reply lines into the device records.
#include "library/bootloader_replies.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(BootloaderReplies, VersionComesFromFourDecimalNumbersAfterRTBLV) {
    const struct {
        const char* reply;
        bool valid;
        TBootloaderVersion version;
    } cases[] = {
        {"RTBL V1.2.3.40\n", true, {{1, 2, 3, 40}}},
        {"RTBL V0.9.1.2\n", false, {{0, 9, 1, 2}}},
        {"R\n", false, {{0, 0, 0, 0}}},
        {"", false, {{0, 0, 0, 0}}},
        {"RTBL V7.x.3.4\n", true, {{7, 0, 0, 0}}},                   // stops at the first mismatch
        {"RTBL V7.2\n", true, {{7, 2, 0, 0}}},                       // fewer numbers
        {"RTBL V 5.6.7.8\n", true, {{5, 6, 7, 8}}},                  // blanks before a number
        {"RTBL V99999999999.1.2.3", true, {{0xFFFFFFFFu, 1, 2, 3}}}, // saturates
        {"rtbl V1.2.3.4\n", false, {{0, 0, 0, 0}}},                  // the prefix is exact
        {"ETBL V1.2.3.4\n", false, {{0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TBootloaderVersion version;
        // Setting a number beforehand shows the record is reset even when parsing fails.
        version.number[2] = 77; // cleared first
        EXPECT_EQ(ParseBootloaderVersion(c.reply, &version), c.valid);
        EXPECT_EQ(version, c.version);
    }
}

// Takes the nine fields in the order the tags appear in the replies, so a whole record can be
// compared with one EXPECT_EQ.
TDeviceInfo Device(std::uint32_t M, std::uint32_t H, std::uint32_t F, std::uint32_t V,
                   std::uint32_t D, std::uint32_t C, std::uint32_t I, std::uint32_t N,
                   std::uint32_t T) {
    TDeviceInfo info;
    info.M = M;
    info.H = H;
    info.F = F;
    info.V = V;
    info.D = D;
    info.C = C;
    info.I = I;
    info.N = N;
    info.T = T;
    return info;
}

// Values are hex: N1f4 gives 500. A 0x or 0X prefix is accepted, and no blank is needed between
// tags. T-1 wraps to 0xFFFFFFFF. A reply that is only "R" succeeds with every field 0, while a
// reply not starting with R fails.
TEST(BootloaderReplies, DeviceInfoTakesEachTagAtItsFirstOccurrence) {
    const struct {
        const char* reply;
        bool ok;
        TDeviceInfo info;
    } cases[] = {
        {"R M12 H3 N1f4 T7\n", true, Device(0x12, 3, 0, 0, 0, 0, 0, 500, 7)},
        {"R M12 H3 F1 V2 D0 C1 I0 N1f4 T7\n", true, Device(0x12, 3, 1, 2, 0, 1, 0, 0x1f4, 7)},
        // F is found inside M's value, where no digit follows: F is 0.
        {"R M1F H2 F3\n", true, Device(0x1F, 2, 0, 0, 0, 0, 0, 0, 0)},
        {"RM0x1aH 0XffT-1\n", true, Device(0x1a, 0xff, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu)},
        {"R\n", true, Device(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        // No digit after the tag.
        {"R Mzz\n", true, Device(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"E M12\n", false, Device(0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"", false, Device(0, 0, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Every field starts at 9, so any field not set by the reply shows up as not cleared.
        TDeviceInfo info = Device(9, 9, 9, 9, 9, 9, 9, 9, 9); // cleared first
        EXPECT_EQ(ParseDeviceInfo(c.reply, &info), c.ok);
        EXPECT_EQ(info, c.info);
    }
}

// The name is taken verbatim, leading and trailing blanks included, and only when a line end
// follows. Otherwise, or after a non-R reply, it becomes empty. The 100-character name keeps only
// its first 71 characters.
TEST(BootloaderReplies, FirmwareNameIsTheTextBetweenRAndTheLineEnd) {
    const std::string longName(100, 'N');
    const std::string longReply = "R" + longName + "\n";
    const struct {
        const char* reply;
        std::string name;
    } cases[] = {
        {"RTEST\n", "TEST"},
        {"R ZOR 2.1 \n", " ZOR 2.1 "},
        {"R\n", ""},
        {"E none\n", ""},
        {"RNOEND", ""}, // no line end: no name
        {"", ""},
        {longReply.c_str(), longName.substr(0, 71)}, // cut to the record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TFirmwareInfo info;
        // A stale name and a set A show that the name is always rewritten and A never is.
        std::snprintf(info.name, sizeof info.name, "old name");
        info.A = 3;
        ParseFirmwareName(c.reply, &info);
        EXPECT_EQ(std::string(info.name), c.name);
        EXPECT_EQ(info.A, 3u); // only the name is touched
    }
}

// V takes up to three dot-separated hex numbers: "1.a.3" gives 1, 10, 3 and "2.10" gives 2, 16, 0.
// A bad first digit, as in "Vx.2.3", leaves all three at 0 while A is still read.
TEST(BootloaderReplies, FirmwareValuesAreTaggedAndTheVersionIsDottedHex) {
    const struct {
        const char* reply;
        bool ok;
        std::uint32_t A, F, V1, V2, V3, B, D;
    } cases[] = {
        {"R A1 F2 V1.a.3 B4 D5\n", true, 1, 2, 1, 10, 3, 4, 5},
        {"R V2.10\n", true, 0, 0, 2, 0x10, 0, 0, 0},
        {"R A1 Vx.2.3\n", true, 1, 0, 0, 0, 0, 0, 0},
        {"R\n", true, 0, 0, 0, 0, 0, 0, 0},
        {"E refused\n", false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TFirmwareInfo info;
        std::snprintf(info.name, sizeof info.name, "kept");
        // V3 is preset to show the values are reset before parsing.
        info.V3 = 99; // cleared first
        EXPECT_EQ(ParseFirmwareValues(c.reply, &info), c.ok);
        EXPECT_EQ(info.A, c.A);
        EXPECT_EQ(info.F, c.F);
        EXPECT_EQ(info.V1, c.V1);
        EXPECT_EQ(info.V2, c.V2);
        EXPECT_EQ(info.V3, c.V3);
        EXPECT_EQ(info.B, c.B);
        EXPECT_EQ(info.D, c.D);
        // The name is left alone by this parser.
        EXPECT_STREQ(info.name, "kept");
    }
}

// Only 'R' immediately followed by the requested letter counts as acceptance.
TEST(BootloaderReplies, SpeedIsAcceptedByRAndTheSameLetter) {
    EXPECT_TRUE(SpeedAccepted("RU\n", 'U'));
    EXPECT_FALSE(SpeedAccepted("RT\n", 'U'));
    EXPECT_FALSE(SpeedAccepted("R\n", 'U'));
    EXPECT_FALSE(SpeedAccepted("EU\n", 'U'));
    EXPECT_FALSE(SpeedAccepted("", 'U'));
}

// The reply must start with an uppercase E. The text runs from the next byte up to the first
// control character (newline, carriage return or tab). Bytes from 0x80 up count as text.
TEST(BootloaderReplies, ErrorTextIsTheRestOfAnEReplyUpToItsFirstControlCharacter) {
    const struct {
        const char* reply;
        bool refused;
        std::string text;
    } cases[] = {
        {"E flash locked\n", true, " flash locked"},
        {"ECRC\r\n", true, "CRC"},
        {"E\n", true, ""},
        {"E", true, ""},
        {"Ea\tb\n", true, "a"},
        {"E\xE4rger\n", true, "\xE4rger"}, // bytes from 0x80 belong to the text
        {"R\n", false, ""},
        {"", false, ""},
        {"e lower\n", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        std::string text = "unchanged";
        EXPECT_EQ(DeviceErrorText(c.reply, &text), c.refused);
        // When the reply is not a refusal, the output string keeps its old value.
        EXPECT_EQ(text, c.refused ? c.text : "unchanged");
    }
}

} // namespace
