// ZOR's recent files: the parameter-set files the editor left last, most
// recent first, at most nine, shown as the "Recent Files" submenu and kept
// in the settings store as RecentFile0 to RecentFile8.
//
// Paths are kept absolute, so that a relative name given on the command line
// still names its file once the current folder is another. Two paths are the
// same entry only when they are equal byte for byte: file names here tell
// letter case apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t kMaxRecentFiles = 9;

// The room the store gives one RecentFile value, its terminating NUL
// counted. A longer path could be written but would not be read back.
inline constexpr std::size_t kRecentFileValueBytes = 259;

// Whether path, made absolute, can be kept: it is not empty and fits the
// store's room.
bool FitsRecentFileStore(const std::string& path);

// Puts path (made absolute) at the head of list: nothing happens when it is
// already the first entry; an equal entry further down moves to the head;
// the list is cut to nine entries. A path that does not fit the store is
// not added (it would vanish from the list at the next start). True when
// the list changed.
bool AddRecentFile(std::vector<std::string>& list, const std::string& path);

// The caption of the menu item number n (1 to kMaxRecentFiles) for path:
// "&n " and the path with every "&" doubled, so that it shows as written.
std::string RecentFileCaption(std::size_t number, const std::string& path);
