/*
 * Keeps the list that the "Recent Files" menu and the settings store share: AddRecentFile checks a
 * path with FitsRecentFileStore, makes it absolute and moves or puts it at the head, and
 * RecentFileCaption builds the text of each numbered menu item.
 */
#include "configurator/recent_file_list.h"

#include "platform/paths.h"

#include <algorithm>

bool FitsRecentFileStore(const std::string& path) {
    // The + 1 counts the terminating NUL, so with 259 bytes of room an absolute path of at most
    // 258 characters is kept.
    return !path.empty() && platform::AbsolutePath(path).size() + 1 <= kRecentFileValueBytes;
}

bool AddRecentFile(std::vector<std::string>& list, const std::string& path) {
    if (!FitsRecentFileStore(path)) {
        return false;
    }
    const std::string absolute = platform::AbsolutePath(path);
    if (!list.empty() && list.front() == absolute) {
        return false;
    }
    const auto found = std::find(list.begin(), list.end(), absolute);
    if (found != list.end()) {
        list.erase(found);
    }
    list.insert(list.begin(), absolute);
    // Inserting comes before cutting, so a new tenth entry pushes the oldest one off the tail.
    if (list.size() > kMaxRecentFiles) {
        list.resize(kMaxRecentFiles);
    }
    return true;
}

std::string RecentFileCaption(std::size_t number, const std::string& path) {
    std::string caption(1, '&');
    caption += std::to_string(number);
    caption += ' ';
    for (const char c : path) {
        caption += c;
        if (c == '&') {
            caption += '&';
        }
    }
    return caption;
}
