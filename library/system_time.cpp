#include "library/system_time.h"

#include <cstdio>

namespace {

// Days since 2000-01-01 to year, month and day of the proleptic Gregorian
// calendar (era arithmetic on a year starting in March).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Shift the origin to 0000-03-01: 2000-01-01 is day 730425 of that count.
    const std::int64_t z = days + 730425;
    const std::int64_t era = z / 146097; // z is never negative here
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

bool SecondsToSystemTime(std::uint32_t seconds, SystemTime& time) {
    const std::int64_t days = seconds / 86400u;
    const std::uint32_t secondOfDay = seconds % 86400u;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    // 2000-01-01 was a Saturday.
    time.dayOfWeek = static_cast<std::uint16_t>((days + 6) % 7);
    time.hour = static_cast<std::uint16_t>(secondOfDay / 3600u);
    time.minute = static_cast<std::uint16_t>(secondOfDay / 60u % 60u);
    time.second = static_cast<std::uint16_t>(secondOfDay % 60u);
    time.milliseconds = 0;
    return true;
}

std::string FormatSystemTime(const SystemTime& time) {
    // Each field is at most 65535: the text always fits.
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%u-%02u-%02u %02u:%02u:%02u",
                                unsigned{time.year}, unsigned{time.month}, unsigned{time.day},
                                unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0u);
}
