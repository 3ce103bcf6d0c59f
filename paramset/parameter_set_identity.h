// How a parameter-set file names itself. ZOR's reader and writer and SENNOX's
// converter test and write the same identity, and every setting lives in the
// same section.
#pragma once

namespace paramset {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kIdKey[] = "Id";
// Current identity: section Settings, key Id, compared without case.
inline constexpr char kParameterSetId[] = "{6CA2B223-69BD-45dc-B27D-3D22763EEC06}";
// Older identity: section Id, key Id, compared byte for byte.
inline constexpr char kOldIdSection[] = "Id";
inline constexpr char kOldParameterSetId[] = "1.20041001.1";

} // namespace paramset
