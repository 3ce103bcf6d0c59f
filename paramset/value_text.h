// The texts in which a parameter-set file and the expert lines state speed
// ratios and Pop settings, always in the C locale.
#pragma once

#include <cstdint>
#include <string>

namespace paramset {

// off * 100 / on as a double; 0 when on is 0.
double SpeedRatioPercent(std::uint16_t off, std::uint16_t on);

// "95%" for a whole percentage, else three decimals: "96.667%".
std::string PercentText(double pct);

// True when pct rounds to the given tenths of a percent (pct * 10 + 0.5,
// truncated): 950 is the readers' default of 95 percent.
bool PercentIsTenths(double pct, int tenths);

// A Pop setting (steps of 0.2 percent): "20%" when whole, else one decimal:
// "20.2%", "-0.6%".
std::string PopSettingText(std::int8_t steps);

} // namespace paramset
