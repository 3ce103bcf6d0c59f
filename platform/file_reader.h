// A regular file open for reading at any offset, closed with the object.
//
//   platform::FileReader file;
//   if (file.Open(path)) { std::uint8_t header[64]; file.ReadAt(0, header, 64); }
#pragma once

#include <cstddef>
#include <cstdint>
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

    // Reads up to count bytes from offset into buffer; fewer at the end of
    // the file or on an error, 0 when the file is not open.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    void Close();
    int fd_ = -1;
};

} // namespace platform
