/*
 * Reads regular files by offset through one descriptor and exposes them as a std::istream.
 * FileReader checks the path before opening and checks the opened descriptor again, and closes it
 * on reopen or destruction. FileInputStream owns a FileReader and a Buffer that refills an
 * 8192-byte array from it with ReadAt. The Buffer tracks the next file offset itself rather than
 * using the descriptor's position.
 */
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
    // Closing first means a failed Open leaves the reader closed, not holding the previous file.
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
    // The descriptor decides: a path swapped for a pipe or device after IsRegularFile is closed
    // again here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::uint64_t FileReader::Size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t FileReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (fd_ < 0) {
        return 0;
    }
    std::size_t got = 0;
    // Interrupted reads are retried; end of file or any other error stops the loop with the bytes
    // read so far.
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

FileInputStream::FileInputStream(const std::string& path) : std::istream(nullptr) {
    // The base is built before buffer_ exists, so the buffer is attached here; rdbuf also clears
    // the state, so the failbit must be set after it.
    rdbuf(&buffer_);
    if (!reader_.Open(path)) {
        setstate(std::ios::failbit);
    }
}

FileInputStream::Buffer::int_type FileInputStream::Buffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // Each refill reads the next block at next_: after two full refills next_ is 16384, and the
    // third starts there.
    const std::size_t got = reader_.ReadAt(next_, bytes_, sizeof bytes_);
    if (got == 0) {
        return traits_type::eof();
    }
    setg(bytes_, bytes_, bytes_ + got);
    next_ += got;
    return traits_type::to_int_type(*gptr());
}

FileInputStream::Buffer::pos_type FileInputStream::Buffer::seekoff(off_type offset,
                                                                   std::ios_base::seekdir dir,
                                                                   std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if ((which & std::ios_base::in) == 0 || !reader_.IsOpen()) {
        return failed;
    }
    off_type base = 0;
    if (dir == std::ios_base::cur) {
        // The logical position is next_ minus the unread bytes: with next_ at 8192 and 100 bytes
        // left in the buffer it is 8092.
        base = static_cast<off_type>(next_) - (egptr() - gptr());
    } else if (dir == std::ios_base::end) {
        base = static_cast<off_type>(reader_.Size());
    }
    const off_type target = base + offset;
    // Only a negative target fails; a target past the end is accepted, and the next read returns
    // end of file.
    if (target < 0) {
        return failed;
    }
    // The buffer is dropped: the next read starts at the target.
    setg(bytes_, bytes_, bytes_);
    next_ = static_cast<std::uint64_t>(target);
    return pos_type(target);
}

FileInputStream::Buffer::pos_type FileInputStream::Buffer::seekpos(pos_type position,
                                                                   std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace platform
