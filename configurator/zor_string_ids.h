// The numbers of ZOR's messages that the file commands show.
#pragma once

inline constexpr int kInvalidConfigurationFileId = 1003;
inline constexpr int kSaveChangesId = 1210;
inline constexpr int kSaveChangesToFileId = 1211;
inline constexpr int kClearRecentFilesId = 1220;
inline constexpr int kClearRecentFilesQuestionId = 1221;
