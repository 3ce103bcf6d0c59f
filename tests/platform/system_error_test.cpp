#include "platform/system_error.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(SystemError, GivesTheSystemTextOfAnErrorNumber) {
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::SystemErrorText(EACCES), "Permission denied");
}

TEST(SystemError, NumberWithoutTextStillGivesAText) {
    EXPECT_EQ(platform::SystemErrorText(987654), "Unknown error 987654");
    EXPECT_FALSE(platform::SystemErrorText(-5).empty());
}

} // namespace
