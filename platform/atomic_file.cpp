#include "platform/atomic_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(const std::string& path) {
    Discard();
    if (path.empty()) {
        return false;
    }
    // A target that exists but is no regular file (a folder, a device) is
    // never replaced.
    struct stat st {};
    mode_t mode = 0;
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (fchmod(fd, mode) != 0) {
        // Keep going: the content matters more than the mode bits.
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
