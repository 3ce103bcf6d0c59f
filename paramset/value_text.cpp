/*
 * Formats speed ratios and Pop settings as percent texts and checks a percentage against a default
 * given in tenths. The writer combines SpeedRatioPercent, PercentIsTenths and PercentText to
 * decide whether an off-speed ratio is written, and in what form.
 */
#include "paramset/value_text.h"

#include "platform/text.h"

#include <cmath>

namespace paramset {

double SpeedRatioPercent(std::uint16_t off, std::uint16_t on) {
    if (on == 0)
        return 0;
    return off * 100.0 / on;
}

std::string PercentText(double pct) {
    if (std::isfinite(pct) && std::trunc(pct) == pct && std::fabs(pct) < 1e15)
        return platform::FormatInt(static_cast<std::int64_t>(pct)) + "%";
    return platform::FormatFixed(pct, 3) + "%";
}

bool PercentIsTenths(double pct, int tenths) {
    // Adding 0.5 and truncating rounds half up for non-negative values: 95.04 gives 950.9, which
    // truncates to 950.
    const double scaled = std::trunc(pct * 10 + 0.5);
    return scaled == tenths;
}

std::string PopSettingText(std::int8_t steps) {
    const double v = steps * 0.2;
    if (std::trunc(v) == v)
        return platform::FormatInt(static_cast<std::int64_t>(v)) + "%";
    return platform::FormatFixed(v, 1) + "%";
}

} // namespace paramset
