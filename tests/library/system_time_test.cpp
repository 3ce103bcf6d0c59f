/*
 * Checks SecondsToSystemTime, which turns an unsigned 32-bit count of seconds from 2000-01-01
 * 00:00:00 into year, month, day, weekday and time of day, and FormatSystemTime's text. Weekdays
 * count from 0 for Sunday, so 2000-01-01, a Saturday, is 6. The whole 32-bit range, up to 2136, is
 * checked against the C library's UTC calendar.
 */
#include "library/system_time.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(SystemTime, SecondsSince2000BecomeCalendarTimeAndText) {
    struct Case {
        std::uint32_t seconds;
        const char* text;
        std::uint16_t dayOfWeek;
    };
    const Case cases[] = {
        {0u, "2000-01-01 00:00:00", 6},
        {86399u, "2000-01-01 23:59:59", 6},
        {86400u, "2000-01-02 00:00:00", 0},
        {0xFFFFFFFFu, "2136-02-07 06:28:15", 2},
        // 2000 is a leap year: day 59 is 29 February.
        {59u * 86400u, "2000-02-29 00:00:00", 2},
        {60u * 86400u, "2000-03-01 00:00:00", 3},
        {386400000u, "2012-03-30 05:20:00", 5},
        // 2100 is not a leap year: 28 February is followed by 1 March.
        {3160857600u - 1u, "2100-02-28 23:59:59", 0},
        {3160857600u, "2100-03-01 00:00:00", 1},
    };
    for (const Case& c : cases) {
        SystemTime time;
        // Set to a non-zero value first, so the check below proves that the conversion clears it.
        time.milliseconds = 999;
        ASSERT_TRUE(SecondsToSystemTime(c.seconds, time)) << c.seconds;
        EXPECT_EQ(FormatSystemTime(time), c.text) << c.seconds;
        EXPECT_EQ(time.dayOfWeek, c.dayOfWeek) << c.seconds;
        EXPECT_EQ(time.milliseconds, 0) << c.seconds;
    }
}

// Every day of the 32-bit range, each at another second of its day (steps of
// one second less than a day), agrees with the C library's UTC calendar.
TEST(SystemTime, WholeRangeAgreesWithTheCLibraryCalendar) {
    // 2000-01-01 00:00:00 UTC in Unix seconds. Adding it to s gives the time_t that gmtime_r
    // expects.
    constexpr std::int64_t kUnixSecondsAt2000 = 946684800;
    int mismatches = 0;
    for (std::uint64_t s = 0; s <= 0xFFFFFFFFu && mismatches < 5;
         s += (s + 86399u <= 0xFFFFFFFFu ? 86399u : 1u)) {
        SystemTime time;
        ASSERT_TRUE(SecondsToSystemTime(static_cast<std::uint32_t>(s), time));
        const std::time_t unix = static_cast<std::time_t>(kUnixSecondsAt2000 + s);
        std::tm utc{};
        ASSERT_NE(gmtime_r(&unix, &utc), nullptr);
        const SystemTime expected{static_cast<std::uint16_t>(utc.tm_year + 1900),
                                  static_cast<std::uint16_t>(utc.tm_mon + 1),
                                  static_cast<std::uint16_t>(utc.tm_wday),
                                  static_cast<std::uint16_t>(utc.tm_mday),
                                  static_cast<std::uint16_t>(utc.tm_hour),
                                  static_cast<std::uint16_t>(utc.tm_min),
                                  static_cast<std::uint16_t>(utc.tm_sec),
                                  0};
        // Collects at most five mismatches, then the loop stops, so a broken calendar does not
        // flood the output.
        if (!(time == expected)) {
            ++mismatches;
            ADD_FAILURE() << "seconds " << s << ": " << FormatSystemTime(time) << " instead of "
                          << FormatSystemTime(expected);
        }
    }
}

TEST(SystemTime, TextPadsAllButTheYear) {
    SystemTime time;
    time.year = 987;
    time.month = 1;
    time.day = 2;
    time.hour = 3;
    time.minute = 4;
    time.second = 5;
    // The year is printed without padding, while the other fields get two digits.
    EXPECT_EQ(FormatSystemTime(time), "987-01-02 03:04:05");
    time.year = 65535;
    time.month = 65535;
    // Out-of-range values are printed in full, neither clamped nor refused.
    EXPECT_EQ(FormatSystemTime(time), "65535-65535-02 03:04:05");
}

} // namespace
