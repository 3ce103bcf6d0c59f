/*
 * Tests the platform text helpers: ASCII-only case folding, trimming, and number parsing,
 * rounding, clamping and formatting. The number cases, including one run after LC_NUMERIC is
 * switched to a decimal-comma locale, expect C-locale behaviour regardless of the user locale.
 */
#include "platform/text.h"
#include "tools/temp_dir.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

TEST(TextTest, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(platform::EqualsNoCase("Settings", "sETTINGS"));
    EXPECT_FALSE(platform::EqualsNoCase("\xC4", "\xE4")); // no Latin-1 folding
    EXPECT_FALSE(platform::EqualsNoCase("abc", "abcd"));
    // Comparison goes character by character: "COM10" sorts before "com2" because '1' is below
    // '2'. A string that is a prefix of another sorts first.
    EXPECT_LT(platform::CompareNoCase("COM10", "com2"), 0);
    EXPECT_GT(platform::CompareNoCase("b", "A"), 0);
    EXPECT_EQ(platform::CompareNoCase("ab", "AB"), 0);
    EXPECT_LT(platform::CompareNoCase("ab", "abc"), 0);
}

TEST(TextTest, TrimDropsBytesBelow33) {
    // Space and every control byte are trimmed from both ends; the inner space is kept.
    EXPECT_EQ(platform::Trim(" \t\r\n x y \x01"), "x y");
    EXPECT_EQ(platform::Trim("   "), "");
}

struct DoubleCase {
    const char* text;
    double value;
    std::size_t used;
};

TEST(TextTest, ParsesNumbersAsStrtodInTheCLocale) {
    // used counts characters consumed, leading spaces included: "  -2.5x" uses 6. "1e" uses only 1
    // because the exponent has no digits, and "0x10" reads as hex 16, as strtod does.
    const DoubleCase cases[] = {
        {"6000", 6000, 4}, {"  -2.5x", -2.5, 6}, {"+1e3", 1000, 4}, {"96.5%", 96.5, 4},
        {"abc", 0, 0},     {"", 0, 0},           {"1,5", 1, 1},     {".5", 0.5, 2},
        {"1e", 1, 1},      {"0x10", 16, 4},      {"-", 0, 0},       {" 7 ", 7, 2},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.text);
        // v starts at -1, so cases expecting 0 show the parser wrote the value even when nothing
        // was consumed.
        double v = -1;
        EXPECT_EQ(platform::ParseDoublePrefix(c.text, v), c.used);
        EXPECT_EQ(v, c.value);
    }
    EXPECT_TRUE(std::isinf(platform::StrToDouble("1e999")));
    EXPECT_TRUE(std::isnan(platform::StrToDouble("nan")));
    // A long run of nines overflows to HUGE_VAL, the same as the explicit 1e999.
    EXPECT_EQ(platform::StrToDouble(std::string(5000, '9') + "x"), HUGE_VAL);
}

// Switches LC_NUMERIC to a locale with a decimal comma: an installed one, or
// one built for the test into a temporary folder.
bool UseDecimalCommaLocale(std::optional<tools::TempDir>& builtIn) {
    // Tries installed locales first. Otherwise it compiles a German locale with localedef into a
    // temporary folder and points LOCPATH at that folder.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            return true;
    }
    builtIn.emplace();
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + (*builtIn / "de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", builtIn->Path().c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(TextTest, NumbersIgnoreTheUserLocale) {
    std::optional<tools::TempDir> builtIn;
    const bool set = UseDecimalCommaLocale(builtIn);
    // The strtod check runs only when a comma locale is active; otherwise it would read "1,5" as
    // 1.
    if (set) {
        // The locale is in effect for the C library...
        EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
    }
    // ...but not for our numbers.
    EXPECT_EQ(platform::StrToDouble("96.5"), 96.5);
    // Parsing stops at the comma, so "1,5" gives 1.
    EXPECT_EQ(platform::StrToDouble("1,5"), 1);
    EXPECT_EQ(platform::FormatFixed(96.6667, 3), "96.667");
    EXPECT_EQ(platform::FormatGeneral(720, 8), "720");
    EXPECT_EQ(platform::FormatGeneral(0.5, 8), "0.5");
    // Cleanup runs before the skip, because GTEST_SKIP returns from the test; the locale and
    // LOCPATH are reset before the temporary folder is deleted.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    builtIn.reset();
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma available";
}

TEST(TextTest, AtoLReadsDigitsAndHoldsTheRange) {
    EXPECT_EQ(platform::AtoL("  -42abc"), -42);
    EXPECT_EQ(platform::AtoL("+7"), 7);
    EXPECT_EQ(platform::AtoL("x1"), 0);
    EXPECT_EQ(platform::AtoL(""), 0);
    // Results are held to the 32-bit int range: overflow gives 2147483647 and underflow gives
    // -2147483648.
    EXPECT_EQ(platform::AtoL("2147483647"), 2147483647);
    EXPECT_EQ(platform::AtoL("99999999999999999999999"), 2147483647);
    EXPECT_EQ(platform::AtoL("-99999999999999999999999"), -2147483647 - 1);
}

TEST(TextTest, RoundsHalfAwayFromZeroAndClampsWithoutOverflow) {
    EXPECT_EQ(platform::RoundHalfAway(2.5), 3);
    EXPECT_EQ(platform::RoundHalfAway(-2.5), -3);
    EXPECT_EQ(platform::RoundHalfAway(2.49), 2);
    EXPECT_EQ(platform::RoundClamp(2.5, 0, 255), 3);
    // Rounding happens before clamping: -2.5 becomes -3, which is then clamped to 0.
    EXPECT_EQ(platform::RoundClamp(-2.5, 0, 255), 0);
    EXPECT_EQ(platform::RoundClamp(300, 0, 255), 255);
    EXPECT_EQ(platform::RoundClamp(1e300, 0, 65535), 65535);
    EXPECT_EQ(platform::RoundClamp(-HUGE_VAL, 0, 65535), 0);
    EXPECT_EQ(platform::RoundClamp(HUGE_VAL, 0, 65535), 65535);
    // NaN gives the lower bound, for example 5 for the range 5 to 9.
    EXPECT_EQ(platform::RoundClamp(std::nan(""), 0, 65535), 0);
    EXPECT_EQ(platform::RoundClamp(std::nan(""), 5, 9), 5);
}

TEST(TextTest, LowWordKeepsTheLow16BitsOfAnyWholeNumber) {
    // Keeps the low 16 bits in two's complement: -5 gives 0xFFFB, and 70000 minus 65536 gives
    // 4464.
    EXPECT_EQ(platform::LowWord(-5), 0xFFFB);
    EXPECT_EQ(platform::LowWord(-1), 0xFFFF);
    EXPECT_EQ(platform::LowWord(65536 + 7), 7);
    EXPECT_EQ(platform::LowWord(70000), 4464);
    EXPECT_EQ(platform::LowWord(-65536.0 * 3 - 2), 0xFFFE);
    // Values too large for a whole number, infinity and NaN all give 0.
    EXPECT_EQ(platform::LowWord(1e30), 0);
    EXPECT_EQ(platform::LowWord(HUGE_VAL), 0);
    EXPECT_EQ(platform::LowWord(std::nan("")), 0);
}

TEST(TextTest, FormatsInTheCLocale) {
    EXPECT_EQ(platform::FormatInt(-65535), "-65535");
    EXPECT_EQ(platform::FormatFixed(95.12, 3), "95.120");
    EXPECT_EQ(platform::FormatFixed(20.2, 1), "20.2");
    EXPECT_EQ(platform::FormatFixed(-0.6, 1), "-0.6");
    EXPECT_EQ(platform::FormatGeneral(65535, 8), "65535");
    // Eight significant digits, as with %.8g: 123456789 becomes 1.2345679e+08, while 65535 stays
    // plain.
    EXPECT_EQ(platform::FormatGeneral(123456789, 8), "1.2345679e+08");
    EXPECT_EQ(platform::FormatGeneral(0.5, 8), "0.5");
}

} // namespace
