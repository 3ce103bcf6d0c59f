#include "platform/c_locale.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The window programs' main creates the QApplication, which adopts the
// user's locale; UseCNumericLocale must undo that for numbers only.
TEST(CLocale, NumbersGoBackToTheCLocaleAndTheRestStays) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    platform::UseCNumericLocale();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    std::setlocale(LC_ALL, "C");
}

} // namespace
