// Small file services: readable regular files, the identity of a file, its
// modification time, creating, removing and renaming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// True when path names a regular file that opens for reading (it is closed
// again at once). Folders, devices and pipes are not readable files; they
// are never opened, so a device is not woken and a pipe does not block.
bool IsReadableFile(const std::string& path);

// True when path names a regular file (links followed). Nothing is opened.
bool IsRegularFile(const std::string& path);

// True when path names a folder (links followed). Nothing is opened.
bool IsFolder(const std::string& path);

// True when path opens for reading, whatever it is (a pipe is opened
// without waiting, a terminal never becomes the controlling one); it is
// closed again at once.
bool OpensForReading(const std::string& path);

// The names of the entries of a folder ("." and ".." left out), in the
// order the system gives them; none when the folder cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);

// True when both paths name the same existing file (same device and inode),
// whatever the spelling or links.
bool SameFile(const std::string& a, const std::string& b);

// A point in time: seconds since 1970-01-01 (UTC) and the nanoseconds
// (0 to 999999999) after them.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// The file's last modification time; nothing when it cannot be read.
std::optional<FileTime> FileModifiedTime(const std::string& path);

// True when path names an existing file (symbolic links followed) that may
// not be opened for writing: the running user lacks write permission to it,
// or the file has no write bit for anyone, as a file that its owner made
// read-only (mode 0444) has. The second rule holds also for a privileged user
// whom the system would let write such a file. False when nothing exists
// under path.
bool IsWriteProtected(const std::string& path);

// Creates path or empties an existing file, and closes it. False (with
// errno set) when that fails; a folder or other non-regular file is refused,
// and so is a write-protected file (IsWriteProtected, errno EACCES), which
// keeps its content.
bool CreateEmptyFile(const std::string& path);

// Removes a file; false when there was none or it could not be removed.
bool RemoveFile(const std::string& path);

// Renames from over to; false on failure.
bool RenameFile(const std::string& from, const std::string& to);

} // namespace platform
