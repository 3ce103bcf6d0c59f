#include "platform/file_reader.h"

#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReader::~FileReader() {
    Close();
}

void FileReader::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool FileReader::Open(const std::string& path) {
    Close();
    if (!IsRegularFile(path)) {
        return false;
    }
    // Without waiting, and checked again once open: what stands at the path
    // may have changed in between.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::size_t FileReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (fd_ < 0) {
        return 0;
    }
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(fd_, static_cast<char*>(buffer) + got, count - got,
                                static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace platform
