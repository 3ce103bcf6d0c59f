/*
 * Reads, checks, writes and merges one bootloader file made of a firmware section, a data section
 * or both. Each section keeps two headers: the stored one, whose bytes the CRC covers and which is
 * written back out, and a restored copy with plain fields, which names and checks read. Read picks
 * the file kind from the first record, reads the sections, checks each CRC over the stored header
 * and then restores the copy. Write does the reverse for the data header only: it sets the count,
 * reseeds, scrambles and sets the CRC. Merge works on a copy and assigns it back only on success.
 */
#include "library/bootloader_file.h"

#include "library/random_fill.h"
#include "library/scrambling.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// True only when a whole kBlockSize record arrived; a short read at the end of the stream gives
// false and leaves the partial bytes in record.
bool ReadRecord(std::istream& in, void* record) {
    in.read(static_cast<char*>(record), static_cast<std::streamsize>(kBlockSize));
    return in.gcount() == static_cast<std::streamsize>(kBlockSize);
}

// The result is the stream's state after the write, so a stream that had already failed also gives
// false.
bool WriteRecord(std::ostream& out, const void* record) {
    out.write(static_cast<const char*>(record), static_cast<std::streamsize>(kBlockSize));
    return static_cast<bool>(out);
}

// Both headers become the same zeroed record with only the magic set; with the block list emptied
// by the caller, the section counts as absent.
void ResetHeaders(s_BL_Header& stored, s_BL_Header& restored, std::uint32_t magic) {
    restored = s_BL_Header{};
    restored.SetU32(hdr::kMagic, magic);
    stored = restored;
}

// Reads the blocks that a section header announces. Blocks are appended one
// by one, so a short file never makes us hold more than it had.
bool ReadSection(std::istream& in, const s_BL_Header& header, std::uint32_t magic,
                 TBL_BlockVector& blocks) {
    // The cap is checked before any block is read, so a header announcing more than 4096 blocks is
    // refused at once; the magic check also catches a combined file whose section header is of the
    // wrong kind.
    if (header.Magic() != magic || header.BlockCount() > kMaxSectionBlocks) {
        return false;
    }
    blocks.clear();
    for (std::uint32_t i = 0; i < header.BlockCount(); ++i) {
        s_BL_Block block;
        if (!ReadRecord(in, &block)) {
            return false;
        }
        blocks.push_back(block);
    }
    return true;
}

// The header goes out as passed; its count and CRC must already be set by the caller.
bool WriteSection(std::ostream& out, const s_BL_Header& header, const TBL_BlockVector& blocks) {
    if (!WriteRecord(out, header.bytes)) {
        return false;
    }
    for (const s_BL_Block& block : blocks) {
        if (!WriteRecord(out, block.Bytes())) {
            return false;
        }
    }
    return true;
}

// The record is cleared first; Text yields at most 71 characters and the copy adds no NUL, so the
// zeros from that clearing end the name.
void FillFirmwareInfo(const s_BL_Header& header, TFirmwareInfo& info) {
    info = TFirmwareInfo{};
    const std::string name = header.Text(hdr::kFwName, hdr::kFwNameSize);
    std::memcpy(info.name, name.data(), name.size());
    info.A = header.U16(hdr::kFwA);
    info.F = header.U16(hdr::kFwF);
    info.V1 = header.U16(hdr::kFwV1);
    info.V2 = header.U16(hdr::kFwV2);
    info.V3 = header.U16(hdr::kFwV3);
    info.B = header.U16(hdr::kFwB);
    info.D = header.U32(hdr::kFwD);
}

// Width-generic access to a min/max or value/mask pair of a header.
enum class Width { U16, U32, U64 };

// The value is widened to 64 bits; the final return is reached only for a value outside the enum.
std::uint64_t Get(const s_BL_Header& h, std::size_t offset, Width w) {
    switch (w) {
    case Width::U16:
        return h.U16(offset);
    case Width::U32:
        return h.U32(offset);
    case Width::U64:
        return h.U64(offset);
    }
    return 0;
}

// The value is cut to the field's width; the values combined here come from fields of that same
// width, so nothing is lost.
void Set(s_BL_Header& h, std::size_t offset, Width w, std::uint64_t v) {
    switch (w) {
    case Width::U16:
        h.SetU16(offset, static_cast<std::uint16_t>(v));
        break;
    case Width::U32:
        h.SetU32(offset, static_cast<std::uint32_t>(v));
        break;
    case Width::U64:
        h.SetU64(offset, v);
        break;
    }
}

// Offsets of a header's two related fields and the width that both share.
struct Pair {
    std::size_t first;  // minimum, or value
    std::size_t second; // maximum, or mask
    Width width;
};

// Narrows a's range by b's: a minimum of 0 places no restriction. False when
// the result is empty.
bool CombineRange(s_BL_Header& a, const s_BL_Header& b, const Pair& p) {
    // Example with a = [5,10]: b = [7,20] gives [7,10]; b = [12,20] gives min 12 above max 10, so
    // false; b with min 0 leaves a as it was; a with min 0 takes b's pair unchanged.
    const std::uint64_t aMin = Get(a, p.first, p.width);
    const std::uint64_t bMin = Get(b, p.first, p.width);
    if (aMin == 0) {
        Set(a, p.first, p.width, bMin);
        Set(a, p.second, p.width, Get(b, p.second, p.width));
    } else if (bMin != 0) {
        Set(a, p.first, p.width, std::max(aMin, bMin));
        Set(a, p.second, p.width, std::min(Get(a, p.second, p.width), Get(b, p.second, p.width)));
    }
    const std::uint64_t min = Get(a, p.first, p.width);
    return min == 0 || min <= Get(a, p.second, p.width);
}

// Joins two value/mask tests; false when they contradict under their common mask.
bool CombineValueMask(s_BL_Header& a, const s_BL_Header& b, const Pair& p) {
    // Example: a = value 0x1, mask 0x3 and b = value 0x4, mask 0x6 share mask bit 0x2, which is 0
    // in both values, so the result is value 0x5, mask 0x7.
    const std::uint64_t aValue = Get(a, p.first, p.width);
    const std::uint64_t aMask = Get(a, p.second, p.width);
    const std::uint64_t bValue = Get(b, p.first, p.width);
    const std::uint64_t bMask = Get(b, p.second, p.width);
    const std::uint64_t common = aMask & bMask;
    if ((aValue & common) != (bValue & common)) {
        return false;
    }
    Set(a, p.first, p.width, aValue | bValue);
    Set(a, p.second, p.width, aMask | bMask);
    return true;
}

constexpr Pair kRanges[] = {
    {hdr::kReservedMin, hdr::kReservedMax, Width::U32},
    {hdr::kDevIMin, hdr::kDevIMax, Width::U32},
    {hdr::kDevDMin, hdr::kDevDMax, Width::U32},
    {hdr::kDevHMin, hdr::kDevHMax, Width::U32},
    {hdr::kDevVMin, hdr::kDevVMax, Width::U32},
    {hdr::kDevMMin, hdr::kDevMMax, Width::U32},
    {hdr::kDevCMin, hdr::kDevCMax, Width::U32},
    {hdr::kDataAMin, hdr::kDataAMax, Width::U16},
    {hdr::kDataVersionMin, hdr::kDataVersionMax, Width::U64},
    {hdr::kDataBMin, hdr::kDataBMax, Width::U16},
    {hdr::kDataDMin, hdr::kDataDMax, Width::U32},
};

constexpr Pair kValueMasks[] = {
    {hdr::kDevFValue, hdr::kDevFMask, Width::U32},
    {hdr::kDataFValue, hdr::kDataFMask, Width::U16},
};

} // namespace

TBootloaderFile::TBootloaderFile() {
    ResetData();
    ResetFirmware();
}

void TBootloaderFile::ResetFirmware() {
    ResetHeaders(StoredFirmwareHeader, FirmwareHeader, kFirmwareMagic);
    FirmwareBlocks.clear();
}

void TBootloaderFile::ResetData() {
    ResetHeaders(StoredDataHeader, DataHeader, kDataMagic);
    DataBlocks.clear();
}

bool TBootloaderFile::Read(std::istream& in) {
    // Only the blocks are cleared: the headers of a section the file lacks keep their old bytes.
    FirmwareBlocks.clear();
    DataBlocks.clear();

    TBL_Record first;
    if (!ReadRecord(in, first.bytes)) {
        return false;
    }
    // For a plain section file, the first record already is the section header, so it is copied in
    // rather than read again.
    switch (first.U32(0)) {
    case kImageMagic:
        // A nonzero field only marks the section as present; the count it holds is not compared
        // with the section header's.
        if (first.U32(hdr::kImageFirmware) != 0) {
            if (!ReadRecord(in, StoredFirmwareHeader.bytes) ||
                !ReadSection(in, StoredFirmwareHeader, kFirmwareMagic, FirmwareBlocks)) {
                return false;
            }
        }
        if (first.U32(hdr::kImageData) != 0) {
            if (!ReadRecord(in, StoredDataHeader.bytes) ||
                !ReadSection(in, StoredDataHeader, kDataMagic, DataBlocks)) {
                return false;
            }
        }
        break;
    case kFirmwareMagic:
        std::memcpy(StoredFirmwareHeader.bytes, first.bytes, kBlockSize);
        if (!ReadSection(in, StoredFirmwareHeader, kFirmwareMagic, FirmwareBlocks)) {
            return false;
        }
        break;
    case kDataMagic:
        std::memcpy(StoredDataHeader.bytes, first.bytes, kBlockSize);
        if (!ReadSection(in, StoredDataHeader, kDataMagic, DataBlocks)) {
            return false;
        }
        break;
    default:
        return false;
    }

    // RestoreHeader works on the copies only, so the stored bytes that the CRC covers stay as they
    // were read.
    FirmwareHeader = StoredFirmwareHeader;
    DataHeader = StoredDataHeader;
    if (HasFirmware()) {
        if (SectionCrc(StoredFirmwareHeader, FirmwareBlocks) != StoredFirmwareHeader.Crc()) {
            return false;
        }
        RestoreHeader(FirmwareHeader, TSectionKind::Firmware);
        FillFirmwareInfo(FirmwareHeader, FirmwareInfo);
    }
    if (HasData()) {
        if (SectionCrc(StoredDataHeader, DataBlocks) != StoredDataHeader.Crc()) {
            return false;
        }
        RestoreHeader(DataHeader, TSectionKind::Data);
    }
    // Headers announcing zero blocks read without error, yet give false here because neither block
    // list has entries.
    return HasFirmware() || HasData();
}

bool TBootloaderFile::Load(const std::string& path) {
    // Only a regular file is read, and it is opened as one: a named pipe
    // put in its place would hold an open for reading until a writer came,
    // and a folder or a device is no bootloader file.
    platform::FileInputStream in(path);
    if (!in) {
        return false;
    }
    return Read(in);
}

bool TBootloaderFile::Write(std::ostream& out) {
    // A section above the limit would make a file that no reader accepts.
    if (FirmwareBlocks.size() > kMaxSectionBlocks || DataBlocks.size() > kMaxSectionBlocks) {
        return false;
    }
    if (HasData()) {
        // The count comes from the block list, so blocks added or removed since reading are
        // reflected.
        DataHeader.SetU32(hdr::kBlockCount, static_cast<std::uint32_t>(DataBlocks.size()));
        StoredDataHeader = DataHeader;
        // A nonzero seed marks a scrambled header: it gets a fresh 4-byte seed and is scrambled
        // again, and the CRC is set last because it covers the seed and the scrambled fields.
        if (StoredDataHeader.Seed() != 0) {
            MakeRandomSeed(StoredDataHeader.bytes + hdr::kSeed, 4);
            ScrambleHeader(StoredDataHeader, TSectionKind::Data);
        }
        StoredDataHeader.SetU32(hdr::kCrc, SectionCrc(StoredDataHeader, DataBlocks));
    }
    if (HasFirmware() && HasData()) {
        s_BL_ImageHeader image;
        image.SetU32(0, kImageMagic);
        // Each field is the section's block count plus 1 for its header record; 10 firmware blocks
        // give 11, and 0 would mean absent.
        image.SetU32(hdr::kImageFirmware, static_cast<std::uint32_t>(FirmwareBlocks.size() + 1));
        image.SetU32(hdr::kImageData, static_cast<std::uint32_t>(DataBlocks.size() + 1));
        if (!WriteRecord(out, image.bytes)) {
            return false;
        }
    }
    // Firmware before data, the order that Read expects in a combined file.
    if (HasFirmware() && !WriteSection(out, StoredFirmwareHeader, FirmwareBlocks)) {
        return false;
    }
    if (HasData() && !WriteSection(out, StoredDataHeader, DataBlocks)) {
        return false;
    }
    return true;
}

bool TBootloaderFile::Save(const std::string& path) {
    // Write's result is handed to the atomic writer, so a false from Write means the target file
    // is not replaced.
    return platform::WriteFileAtomically(path, [this](std::ostream& out) { return Write(out); });
}

bool TBootloaderFile::Merge(const TBootloaderFile& other) {
    // Refused before anything is copied.
    if (HasFirmware() && other.HasFirmware()) {
        return false;
    }
    // Work on a copy so that a refused merge leaves this file as it was.
    TBootloaderFile result = *this;
    if (!result.HasFirmware() && other.HasFirmware()) {
        result.StoredFirmwareHeader = other.StoredFirmwareHeader;
        result.FirmwareHeader = other.FirmwareHeader;
        result.FirmwareInfo = other.FirmwareInfo;
        result.FirmwareBlocks = other.FirmwareBlocks;
    }

    // Without data of its own, the result takes other's data section whole, headers included, and
    // nothing is combined.
    if (!result.HasData()) {
        if (other.HasData()) {
            result.StoredDataHeader = other.StoredDataHeader;
            result.DataHeader = other.DataHeader;
            result.DataBlocks = other.DataBlocks;
        }
    } else {
        // Rebuilt even when other has no data: the section comes out as an
        // index block and ascending, distinct pages either way.
        TBL_PageVector pages;
        TBL_PageVector otherPages;
        BuildPages(pages, result.DataBlocks);
        BuildPages(otherPages, other.DataBlocks);
        MergePages(pages, otherPages);
        BuildBlocks(pages, result.DataBlocks);

        // A zero seed in other keeps the result's seed, so a scrambled data header stays
        // scrambled.
        if (other.DataHeader.Seed() != 0) {
            result.DataHeader.SetU32(hdr::kSeed, other.DataHeader.Seed());
        }
        // The first pair that cannot be combined ends the merge; only result has been changed, so
        // this file stays as it was.
        for (const Pair& range : kRanges) {
            if (!CombineRange(result.DataHeader, other.DataHeader, range)) {
                return false;
            }
        }
        for (const Pair& valueMask : kValueMasks) {
            if (!CombineValueMask(result.DataHeader, other.DataHeader, valueMask)) {
                return false;
            }
        }
    }
    *this = std::move(result);
    return true;
}

std::string TBootloaderFile::FirmwareName() const {
    // Read from the restored header, so the text is plain even when the stored header is
    // scrambled.
    return FirmwareHeader.Text(hdr::kFwName, hdr::kFwNameSize);
}

std::string TBootloaderFile::DataTitle() const {
    return DataHeader.Text(hdr::kDataTitle, hdr::kDataTitleSize);
}
