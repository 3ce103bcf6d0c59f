// The converter's data file: a bootloader file whose only section is a data
// section. TDataFileWriter writes it with the block, page and CRC code of
// library/; its index blocks always carry a sector mask of 0. Reading such
// files back is the library's TBootloaderFile.
#pragma once

#include "library/blocks.h"
#include "library/bootloader_header.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace converter {

// Builds and writes a data file of one data section; it knows no firmware.
class TDataFileWriter {
public:
    TDataFileWriter() { Reset(); }

    // Restored data header = 264 zero bytes with the data magic; stored
    // header a copy of it; no data blocks.
    void Reset();

    // Writes the data section, header first, at the stream's position: the
    // header is written even when there are no blocks, and with a nonzero
    // seed it is stored scrambled under a fresh seed. False on a short write.
    bool WriteData(std::ostream& out);

    // Writes the data section as the whole file at path, complete or not at
    // all (a failed save leaves no partial file).
    bool Save(const std::string& path);

    s_BL_Header StoredDataHeader; // as it goes into the file
    s_BL_Header DataHeader;       // plain form, filled by the converter
    TBL_BlockVector DataBlocks;
};

// Replaces pages with the pages that hold length image bytes placed at
// address start. Bytes of a page that the image does not cover are 0xFF and
// absent; a page that the image does not touch is not produced.
void Assign(TBL_PageVector& pages, std::uint32_t start, const void* image, std::uint32_t length);

// The converter's sector flags: 0 for every page.
std::uint16_t PageFlags(std::uint32_t page);

// The library's BuildBlocks with PageFlags in place of the sector bits: the
// index block's sector mask is 0 whatever the pages.
void BuildDataBlocks(const TBL_PageVector& pages, TBL_BlockVector& blocks);

// The file's last-write time in seconds since 2000-01-01 00:00:00 UTC
// (truncated toward zero, low 32 bits), or 0 when it cannot be read.
std::uint32_t SecondsSince2000(const std::string& path);

} // namespace converter
