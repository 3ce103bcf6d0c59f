#include "platform/atomic_file.h"

#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

// Creates a new file beside path whose name starts with path; its
// permissions are 0666 less the umask, as for any new file.
int CreateTemporary(const std::string& path, std::string& temp) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".";
        for (int i = 0; i < 8; ++i) {
            temp += kDigits[random() % (sizeof kDigits - 1)];
        }
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

bool AtomicFile::Open(const std::string& name, LinkPolicy links) {
    Discard();
    const bool entry = links == LinkPolicy::ReplaceEntry;
    const std::string path = entry ? name : FollowLinks(name);
    if (path.empty()) {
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
        return false;
    }
    if (exists && !special && IsWriteProtected(path)) {
        errno = EACCES;
        return false;
    }
    std::string temp;
    const int fd = CreateTemporary(path, temp);
    if (fd < 0) {
        return false;
    }
    if (exists && S_ISREG(st.st_mode)) {
        // A failure here is no reason to stop: the content matters more
        // than the mode bits.
        fchmod(fd, st.st_mode & 07777);
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    stream_ = stream;
    target_ = path;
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
    ok = (std::fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        unlink(temp_.c_str());
    }
    temp_.clear();
    target_.clear();
    return ok;
}

void AtomicFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
    target_.clear();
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
