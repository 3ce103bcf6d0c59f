// The bootloader files held by one file on disk: the one file of a plain
// firmware, data or combined file, or every file of an archive.
//
// Archive file: a directory of d 264-byte blocks (d = 1 for up to 64 files,
// else 1 + ceil((N - 64) / 66)), read as one array of little-endian u32:
// [0] magic 0x12D9CBE8, [1] N (at least 1), [2..N+1] the size of each file in
// 264-byte records, the rest 0. The N files follow back to back.
#pragma once

#include "library/bootloader_file.h"
#include "library/device_info.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Number of directory blocks of an archive of count files.
std::size_t ArchiveDirectoryBlocks(std::uint32_t count);

class TBootloaderFiles : public std::vector<TBootloaderFile> {
public:
    using std::vector<TBootloaderFile>::vector;

    // Replaces the list with the files read from the stream's position (an
    // archive, or one plain bootloader file). False, with an empty list, on
    // a short directory, a count of 0 or any file that does not read.
    bool Read(std::istream& in);
    bool Load(const std::string& path);

    // One file is written as that plain bootloader file, two or more as an
    // archive. False for an empty list and on any failed write.
    bool Write(std::ostream& out);
    // Writes through a temporary file that replaces path only when complete.
    bool Save(const std::string& path);

    // The first file, in list order, that fits the device holding the given
    // firmware; end() when none does.
    const_iterator FindCompatible(const TDeviceInfo& device,
                                  const TFirmwareInfo& deviceFirmware) const;
    iterator FindCompatible(const TDeviceInfo& device, const TFirmwareInfo& deviceFirmware);
};
