#include "platform/atomic_file.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

AtomicFile::~AtomicFile() {
    Discard();
}

namespace {

// The file that path names once symbolic links are followed, so that a
// write through a link replaces the linked file and keeps the link. Empty
// when the links form a loop or cannot be read.
std::string FollowLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        if (target.front() != '/' && slash != std::string::npos) {
            target.insert(0, path, 0, slash + 1);
        }
        path = std::move(target);
    }
    return {};
}

// The longest entry name the folder takes; 255 where the system does not
// say (every common Linux file system).
std::size_t NameLimit(int folder) {
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// The room a temporary name takes beyond the part of the target's name it
// starts with: a dot and eight random letters or digits.
constexpr std::size_t kTemporarySuffix = 9;

// Creates a new file in the folder whose name starts with as much of name as
// keeps it within the folder's name limit, so that a target of any length the
// folder takes can be written; its permissions are 0666 less the umask, as
// for any new file.
int CreateTemporary(int folder, const std::string& name, std::string& temp) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::size_t limit = NameLimit(folder);
    if (name.size() > limit || limit <= kTemporarySuffix) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const std::string stem = name.substr(0, std::min(name.size(), limit - kTemporarySuffix));
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + ".";
        for (int i = 0; i < 8; ++i) {
            temp += kDigits[random() % (sizeof kDigits - 1)];
        }
        const int fd = openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The folder of path and the entry's name in it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

bool AtomicFile::Open(const std::string& name, LinkPolicy links) {
    Discard();
    const bool entry = links == LinkPolicy::ReplaceEntry;
    const std::string path = entry ? name : FollowLinks(name);
    if (path.empty()) {
        errno = name.empty() ? ENOENT : ELOOP;
        return false;
    }
    // A target that exists but is no regular file (a folder, a device) is
    // never replaced, nor one that could not be opened for writing: the
    // rename would otherwise override a protection that writing in place
    // respects. A link, a pipe or a socket is replaced itself when the
    // policy says so.
    struct stat st {};
    const bool exists = lstat(path.c_str(), &st) == 0;
    const bool special = exists && (S_ISLNK(st.st_mode) ||
                                    (entry && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))));
    if (special) {
        st = {};
    } else if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && !special && IsWriteProtected(path)) {
        errno = EACCES;
        return false;
    }
    auto [folderPath, entryName] = SplitPath(path);
    if (entryName.empty()) {
        errno = EISDIR;
        return false;
    }
    const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    std::string temp;
    const int fd = CreateTemporary(folder, entryName, temp);
    if (fd < 0) {
        const int error = errno;
        close(folder);
        errno = error;
        return false;
    }
    if (exists && S_ISREG(st.st_mode)) {
        // A failure here is no reason to stop: the content matters more
        // than the mode bits.
        fchmod(fd, st.st_mode & 07777);
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        unlinkat(folder, temp.c_str(), 0);
        close(folder);
        errno = error;
        return false;
    }
    stream_ = stream;
    folder_ = folder;
    name_ = std::move(entryName);
    temp_ = std::move(temp);
    failed_ = false;
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t count) {
    if (stream_ == nullptr) {
        return false;
    }
    if (count != 0 && std::fwrite(data, 1, count, stream_) != count) {
        failed_ = true;
        return false;
    }
    return true;
}

bool AtomicFile::Commit() {
    if (stream_ == nullptr) {
        return false;
    }
    bool ok = !failed_ && std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = ok && fsync(fileno(stream_)) == 0;
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    if (ok && renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlinkat(folder_, temp_.c_str(), 0);
    } else if (fsync(folder_) != 0 && errno != EINVAL) {
        // The new entry may not survive a power cut until the folder is on
        // disk. (A file system that cannot sync a folder says EINVAL; it
        // keeps its entries by its own means.)
        ok = false;
        error = errno;
    }
    temp_.clear();
    Release();
    errno = error;
    return ok;
}

void AtomicFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        unlinkat(folder_, temp_.c_str(), 0);
        temp_.clear();
    }
    Release();
}

void AtomicFile::Release() {
    if (folder_ >= 0) {
        close(folder_);
        folder_ = -1;
    }
    name_.clear();
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t count) {
    AtomicFile file;
    return file.Open(path) && file.Write(data, count) && file.Commit();
}

bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(std::ostream& out)>& write) {
    std::ostringstream out(std::ios::binary);
    if (!write(out) || !out) {
        return false;
    }
    const std::string bytes = std::move(out).str();
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

} // namespace platform
