// The time stamps of data sections (seconds since 2000-01-01 00:00:00) as a
// calendar record and as text. No time zone is applied: the text shows the
// calendar time of the count itself.
#pragma once

#include <cstdint>
#include <string>

struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 Sunday to 6 Saturday
    std::uint16_t day = 0;       // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    bool operator==(const SystemTime&) const = default;
};

// Fills time with the calendar time seconds after 2000-01-01 00:00:00.000.
// Every 32-bit count has a date (the last is 2136-02-07 06:28:15), so the
// result is always true.
bool SecondsToSystemTime(std::uint32_t seconds, SystemTime& time);

// "YYYY-MM-DD hh:mm:ss" (year without padding; day of week and milliseconds
// not shown), for example "2012-05-04 13:22:01".
std::string FormatSystemTime(const SystemTime& time);
