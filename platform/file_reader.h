// A regular file open for reading at any offset, closed with the object.
//
//   platform::FileReader file;
//   if (file.Open(path)) { std::uint8_t header[64]; file.ReadAt(0, header, 64); }
//
// FileInputStream is the same as a std::istream, for readers written
// against streams:
//
//   platform::FileInputStream in(path);
//   if (in) { ... in.read(...) ... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace platform {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens path for reading; false for anything but a regular file (links
    // followed), which is never opened, so a device is not woken and a pipe
    // does not block, and for a file that cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    // The size of the open file in bytes; 0 when it is not open.
    std::uint64_t Size() const;

    // Reads up to count bytes from offset into buffer; fewer at the end of
    // the file or on an error, 0 when the file is not open.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    void Close();
    int fd_ = -1;
};

// A binary input stream over a file opened by FileReader: what is not a
// regular file leaves the stream failed at once, without blocking. The
// stream seeks in both directions and to its end, as a file stream does.
class FileInputStream : public std::istream {
public:
    explicit FileInputStream(const std::string& path);
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    bool IsOpen() const { return reader_.IsOpen(); }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(const FileReader& reader) : reader_(reader) {}

    protected:
        int_type underflow() override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                         std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    private:
        const FileReader& reader_;
        std::uint64_t next_ = 0; // the file offset just after the buffered bytes
        char bytes_[8192];
    };

    FileReader reader_;
    Buffer buffer_{reader_};
};

} // namespace platform
