// One bootloader file in memory: a firmware section, a data section, or both.
// Each section is a header (as stored in the file and as restored to plain
// form) and its list of blocks; a section is present exactly when its block
// list is not empty. The file kinds on disk, told apart by their first u32:
//   firmware file  0x14D9CBE8: firmware section header, then its blocks
//   data file      0x15D9CBE8: data section header, then its blocks
//   combined file  0x13D9CBE8: image header, firmware section, data section
#pragma once

#include "library/blocks.h"
#include "library/bootloader_header.h"
#include "library/device_info.h"

#include <istream>
#include <ostream>
#include <string>

class TBootloaderFile {
public:
    // An empty file: both sections reset, firmware information cleared.
    TBootloaderFile();

    // Headers = 264 zero bytes with the section's magic; blocks emptied. The
    // firmware information is left as it was.
    void ResetFirmware();
    void ResetData();

    bool HasFirmware() const { return !FirmwareBlocks.empty(); }
    bool HasData() const { return !DataBlocks.empty(); }

    // Reads one firmware, data or combined file from the stream's position:
    // checks magics, block counts (at most 4096) and CRCs, restores the
    // scrambled fields and takes the firmware information from the firmware
    // header. False on any fault or when no section has blocks; the object
    // is then to be discarded. Headers are not reset first: reset both
    // sections before reading into a used object.
    bool Read(std::istream& in);
    bool Load(const std::string& path);

    // Writes the file at the stream's position. A scrambled data header gets
    // a fresh seed and CRC each time (so Write changes the object); the
    // firmware header is written exactly as read. With no section nothing is
    // written. False on a short write or a section above 4096 blocks.
    bool Write(std::ostream& out);
    // Writes the whole file through a temporary file that replaces path only
    // when complete; a failure leaves an existing file untouched.
    bool Save(const std::string& path);

    // Combines other into this file: firmware from whichever has it (both:
    // refused), data pages overlaid (other's bytes win), seed, ranges and
    // value/mask pairs of the data headers combined. False when the two do
    // not combine; this file is then unchanged.
    bool Merge(const TBootloaderFile& other);

    // Whether the whole file fits a device holding the given firmware.
    bool IsCompatible(const TDeviceInfo& device, const TFirmwareInfo& deviceFirmware) const;
    // The device tests of the restored firmware header.
    bool CheckFirmware(const TDeviceInfo& device) const;
    // The device tests, then the firmware tests, of the restored data header.
    bool CheckData(const TDeviceInfo& device, const TFirmwareInfo& firmware) const;

    // The firmware's name and the data section's title from the restored headers.
    std::string FirmwareName() const;
    std::string DataTitle() const;

    s_BL_Header StoredFirmwareHeader; // exactly as in the file
    s_BL_Header FirmwareHeader;       // fields in plain form
    TFirmwareInfo FirmwareInfo;
    TBL_BlockVector FirmwareBlocks;
    s_BL_Header StoredDataHeader;
    s_BL_Header DataHeader;
    TBL_BlockVector DataBlocks;
};
