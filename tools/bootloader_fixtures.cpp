/*
 * Builds bootloader files for tests by filling header fields and blocks, writing them out and
 * parsing the bytes back, so each result matches what a load from disk gives. MakeFirmware
 * assembles the raw bytes itself, MakeData fills a TBootloaderFile and leaves the bytes to
 * BuildBlocks and Write, and MakeCombined merges the two. All three end in Reload, which throws
 * std::logic_error when the bytes are refused. Bytes and Parse are the write and read halves, and
 * tests also use them on their own.
 */
#include "tools/bootloader_fixtures.h"

#include "library/scrambling.h"

#include <sstream>
#include <stdexcept>

namespace tools {

namespace {

// Copies all fourteen device fields; a default DeviceRanges leaves every one of them zero.
void SetDeviceRanges(s_BL_Header& h, const DeviceRanges& r) {
    h.SetU32(hdr::kDevIMin, r.IMin);
    h.SetU32(hdr::kDevIMax, r.IMax);
    h.SetU32(hdr::kDevDMin, r.DMin);
    h.SetU32(hdr::kDevDMax, r.DMax);
    h.SetU32(hdr::kDevHMin, r.HMin);
    h.SetU32(hdr::kDevHMax, r.HMax);
    h.SetU32(hdr::kDevFValue, r.FValue);
    h.SetU32(hdr::kDevFMask, r.FMask);
    h.SetU32(hdr::kDevVMin, r.VMin);
    h.SetU32(hdr::kDevVMax, r.VMax);
    h.SetU32(hdr::kDevMMin, r.MMin);
    h.SetU32(hdr::kDevMMax, r.MMax);
    h.SetU32(hdr::kDevCMin, r.CMin);
    h.SetU32(hdr::kDevCMax, r.CMax);
}

TBootloaderFile Reload(const std::string& bytes) {
    TBootloaderFile file;
    if (!Parse(bytes, file)) {
        throw std::logic_error("fixture does not read back");
    }
    return file;
}

} // namespace

TBL_Page MakePage(std::uint32_t page, std::uint8_t fill) {
    TBL_Page p;
    p.page = page;
    for (std::size_t i = 0; i < kPageSize; ++i) {
        // Only the low byte of page and i survives the cast. With fill 0x3C and page 0x0FC0 the
        // bytes start 0xFC, 0xFD and so on.
        p.data[i] = static_cast<std::uint8_t>(fill ^ page ^ i);
        p.valid[i] = 0xFF;
    }
    return p;
}

std::uint64_t Version(std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t b) {
    // v1 lands in the top 16 bits and b in the lowest: Version(2, 1, 0, 1) is 0x0002000100000001.
    return (static_cast<std::uint64_t>(v1) << 48) | (static_cast<std::uint64_t>(v2) << 32) |
           (static_cast<std::uint64_t>(v3) << 16) | b;
}

TBootloaderFile MakeFirmware(const FirmwareSpec& spec) {
    s_BL_Header header;
    header.SetU32(hdr::kMagic, kFirmwareMagic);
    header.SetU32(hdr::kBlockCount, static_cast<std::uint32_t>(spec.blocks));
    header.SetU32(hdr::kSeed, spec.seed);
    header.SetU16(hdr::kFwA, spec.A);
    header.SetU16(hdr::kFwF, spec.F);
    header.SetU16(hdr::kFwV1, spec.V1);
    header.SetU16(hdr::kFwV2, spec.V2);
    header.SetU16(hdr::kFwV3, spec.V3);
    header.SetU16(hdr::kFwB, spec.B);
    header.SetU32(hdr::kFwD, spec.D);
    header.SetText(hdr::kFwName, hdr::kFwNameSize, spec.name);
    SetDeviceRanges(header, spec.device);
    // The header is scrambled before the blocks and CRC are made, so SectionCrc below is handed
    // the header in its scrambled form.
    ScrambleHeader(header, TSectionKind::Firmware);

    TBL_BlockVector blocks(spec.blocks);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Pages run on from 0x0C00 and sequence numbers from 1, so block 2 gets page 0x0C02 and
        // sequence 3. Its bytes vary with i: fill 0xA5 gives 0xA2 at block 1, byte 0.
        blocks[i].page = static_cast<std::uint16_t>(0x0C00 + i);
        blocks[i].sequence = static_cast<std::uint16_t>(i + 1);
        for (std::size_t j = 0; j < kPageSize; ++j) {
            blocks[i].data[j] = static_cast<std::uint8_t>(spec.fill ^ (i * 7) ^ j);
        }
        FinishBlock(blocks[i]);
    }
    // Set last, after FinishBlock has run on every block, because SectionCrc is handed both the
    // header and the finished blocks.
    header.SetU32(hdr::kCrc, SectionCrc(header, blocks));

    // The header and each block are written raw, kBlockSize bytes apiece, and then parsed back
    // rather than returned as built.
    std::string bytes(reinterpret_cast<const char*>(header.bytes), kBlockSize);
    for (const s_BL_Block& block : blocks) {
        bytes.append(reinterpret_cast<const char*>(block.Bytes()), kBlockSize);
    }
    return Reload(bytes);
}

TBootloaderFile MakeData(const DataSpec& spec) {
    TBootloaderFile file;
    s_BL_Header& h = file.DataHeader;
    h.SetU32(hdr::kSeed, spec.seed);
    h.SetU16(hdr::kDataAMin, spec.AMin);
    h.SetU16(hdr::kDataAMax, spec.AMax);
    h.SetU16(hdr::kDataFValue, spec.FValue);
    h.SetU16(hdr::kDataFMask, spec.FMask);
    h.SetU64(hdr::kDataVersionMin, spec.versionMin);
    h.SetU64(hdr::kDataVersionMax, spec.versionMax);
    h.SetU16(hdr::kDataBMin, spec.BMin);
    h.SetU16(hdr::kDataBMax, spec.BMax);
    h.SetU32(hdr::kDataDMin, spec.DMin);
    h.SetU32(hdr::kDataDMax, spec.DMax);
    h.SetU32(hdr::kDataTimeStamp, spec.timeStamp);
    h.SetText(hdr::kDataTitle, hdr::kDataTitleSize, spec.title);
    SetDeviceRanges(h, spec.device);

    TBL_PageVector pages;
    for (std::uint32_t page : spec.pages) {
        pages.push_back(MakePage(page, spec.fill));
    }
    BuildBlocks(pages, file.DataBlocks);
    // The header is filled in place in file.DataHeader, and BuildBlocks turns the pages into
    // DataBlocks before the whole file is written and read back.
    return Reload(Bytes(file));
}

TBootloaderFile MakeCombined(const FirmwareSpec& firmware, const DataSpec& data) {
    TBootloaderFile file = MakeFirmware(firmware);
    // If Merge refuses the two sections, this throws instead of returning a half-built file.
    if (!file.Merge(MakeData(data))) {
        throw std::logic_error("fixture sections do not combine");
    }
    return Reload(Bytes(file));
}

std::string Bytes(TBootloaderFile file) {
    std::ostringstream out(std::ios::binary);
    if (!file.Write(out)) {
        throw std::logic_error("fixture does not write");
    }
    // Write runs on the by-value copy, so the caller's file is untouched; a failed write throws.
    return std::move(out).str();
}

bool Parse(const std::string& bytes, TBootloaderFile& file) {
    // Reset first, so nothing from the object's earlier contents survives into the result.
    file = TBootloaderFile{};
    std::istringstream in(bytes, std::ios::binary);
    return file.Read(in);
}

std::string BlockBytes(const TBL_BlockVector& blocks) {
    return std::string(reinterpret_cast<const char*>(blocks.data()),
                       blocks.size() * sizeof(s_BL_Block));
}

TBootloaderFile MakeExampleFirmware(std::size_t blocks) {
    return MakeFirmware({.name = "ZOR box firmware",
                         .A = 1,
                         .F = 3,
                         .V1 = 2,
                         .V2 = 1,
                         .V3 = 0,
                         .B = 1,
                         .D = 20260101,
                         .device = kExampleBox,
                         .seed = 0x5EED,
                         .blocks = blocks});
}

std::map<std::uint32_t, std::vector<std::uint8_t>> PagesOf(const TBL_BlockVector& blocks) {
    std::map<std::uint32_t, std::vector<std::uint8_t>> pages;
    for (const s_BL_Block& b : blocks) {
        // A page that appears in more than one block keeps the bytes of the last one.
        pages[b.page].assign(b.data, b.data + kPageSize);
    }
    return pages;
}

} // namespace tools
