// Bootloader files made in memory for tests: firmware, data and combined
// files with chosen identity, ranges, pages and seeds, and the bytes that
// each writes. Every Make* function returns the file as TBootloaderFile
// would load it from disk (written, then read back), so stored and restored
// headers, CRCs and the firmware information are all consistent.
//
//   auto fw = tools::MakeFirmware({.name = "ZOR 2.1", .blocks = 10});
//   auto data = tools::MakeData({.pages = {0xFC0, 0xFC1}, .seed = 7});
//   std::string bytes = tools::Bytes(tools::MakeCombined(fwSpec, dataSpec));
//   tools::WriteFile(dir / "fw.bin", tools::Bytes(fw));
#pragma once

#include "library/bootloader_file.h"
#include "tools/file_contents.h" // WriteFile, ReadFile

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

// The device ranges of a section header (offsets 166 to 221). All zero: the
// section fits every device.
struct DeviceRanges {
    std::uint32_t IMin = 0, IMax = 0;
    std::uint32_t DMin = 0, DMax = 0;
    std::uint32_t HMin = 0, HMax = 0;
    std::uint32_t FValue = 0, FMask = 0;
    std::uint32_t VMin = 0, VMax = 0;
    std::uint32_t MMin = 0, MMax = 0;
    std::uint32_t CMin = 0, CMax = 0;
};

struct FirmwareSpec {
    std::string name = "ZOR test firmware";
    std::uint16_t A = 1, F = 0, V1 = 1, V2 = 0, V3 = 0, B = 0;
    std::uint32_t D = 0;
    DeviceRanges device = {};
    std::uint32_t seed = 0;   // nonzero: the header is stored scrambled with it
    std::size_t blocks = 4;   // opaque blocks, each with a valid block CRC
    std::uint8_t fill = 0xA5; // varies the block contents between firmwares
};

struct DataSpec {
    std::vector<std::uint32_t> pages = {0x0FC0}; // one page block each, in this order
    std::uint8_t fill = 0x3C;                    // page bytes: fill ^ page ^ index
    std::string title = "ZOR test data";
    std::uint32_t timeStamp = 0;
    std::uint16_t AMin = 0, AMax = 0;
    std::uint16_t FValue = 0, FMask = 0;
    std::uint64_t versionMin = 0, versionMax = 0;
    std::uint16_t BMin = 0, BMax = 0;
    std::uint32_t DMin = 0, DMax = 0;
    DeviceRanges device = {};
    std::uint32_t seed = 0; // nonzero: stored scrambled, with a fresh seed on every write
};

// A full page numbered page whose bytes follow DataSpec's pattern.
TBL_Page MakePage(std::uint32_t page, std::uint8_t fill = 0x3C);

// The version number of a data header's range: V1.V2.V3.B.
std::uint64_t Version(std::uint16_t v1, std::uint16_t v2, std::uint16_t v3, std::uint16_t b);

TBootloaderFile MakeFirmware(const FirmwareSpec& spec = {});
TBootloaderFile MakeData(const DataSpec& spec = {});
TBootloaderFile MakeCombined(const FirmwareSpec& firmware = {}, const DataSpec& data = {});

// The ZOR box as SENNOX's data files name it (M 1, H 20041001 to 20041002),
// so that example files and converted parameter sets fit one device; the
// simulated box reports itself with kExampleBoxDeviceInfo.
inline constexpr DeviceRanges kExampleBox = {
    .HMin = 20041001, .HMax = 20041002, .MMin = 1, .MMax = 1};
inline constexpr char kExampleBoxDeviceInfo[] = "R M1 H131cd29 F1 V2 D0 C1 I0 N1f4 T7";
// The example firmware (version 2.1.0.1) for that box.
TBootloaderFile MakeExampleFirmware(std::size_t blocks = 48);

// What Write produces for (a copy of) file.
std::string Bytes(TBootloaderFile file);

// The bytes of a list of blocks, to compare sections.
std::string BlockBytes(const TBL_BlockVector& blocks);

// The page data of every block, by page number, as a box stores it.
std::map<std::uint32_t, std::vector<std::uint8_t>> PagesOf(const TBL_BlockVector& blocks);

// Reads bytes as one bootloader file into a fresh object; false when refused.
bool Parse(const std::string& bytes, TBootloaderFile& file);

} // namespace tools
