/*
 * Wraps POSIX calls for querying and changing files by path. Queries go through stat, which
 * follows links, and answer false or nothing for an empty path or a failed call. IsReadableFile
 * defers to FileReader::Open, so a non-regular file is never opened.
 */
#include "platform/files.h"

#include "platform/file_reader.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string& path) {
    // Opening a serial device would raise its modem lines: the reader looks
    // first, and a named pipe does not block it.
    return FileReader().Open(path);
}

bool OpensForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    // readdir returning null ends the loop both at the end and on an error, so a failing read
    // yields the names gathered so far.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    closedir(dir);
    return names;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
        return false;
    }
    // Device and inode together identify a file, so hard links and differently spelled paths
    // compare equal.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<FileTime> FileModifiedTime(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

namespace {

bool HasWriteBit(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

bool IsWriteProtected(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return false;
    }
    // A file with no write bit for anyone counts as protected before any access check, so even a
    // privileged user is refused it.
    if (!HasWriteBit(st.st_mode)) {
        return true;
    }
    // Checked with the effective ids, as opening the file would be.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
        return false;
    }
    return errno != ENOENT; // gone meanwhile: nothing is protected
}

bool CreateEmptyFile(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a named pipe; such a file is then refused by the
    // regular-file check below.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Every non-regular file reports EISDIR, not only a folder.
        errno = EISDIR;
        return false;
    }
    // The open succeeds for a privileged user even where no one may write;
    // such a file keeps its content.
    if (!HasWriteBit(st.st_mode)) {
        close(fd);
        errno = EACCES;
        return false;
    }
    const bool ok = ftruncate(fd, 0) == 0;
    // close may change errno, so the ftruncate errno is saved and put back.
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

bool RemoveFile(const std::string& path) {
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace platform
