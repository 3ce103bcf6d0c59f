// Turning a box's comment report and settings report (the settings
// description that the converter stored in the box's parameter record) back
// into a parameter record.
#pragma once

#include "paramset/parameter_block.h"

#include <cstddef>
#include <string_view>

namespace paramset {

// The longest texts the report lines carry; anything beyond is not read.
inline constexpr std::size_t kCommentMessageMax = 254;
inline constexpr std::size_t kSettingsMessageMax = 255;

// Fills block: initial values, the comment as SetComment stores it, and
// every field the settings text carries (tags C, D, R, N, I, F, L, M, T, each
// found at the first occurrence of its letter, read as hexadecimal numbers
// separated by "-"). A field that is missing or does not parse keeps its
// initial value. False when the text has no "S" tag with the expected
// signature and format version. Each text ends at its first NUL and is never
// read beyond its maximum length.
bool ParseSettingsMessage(ParameterBlock& block, std::string_view comment,
                          std::string_view settings);

} // namespace paramset
