// A small tool for the demo and for people trying the loader by hand:
//   bootloader_example make DIR         writes DIR/firmware.bin and DIR/data.dat
//   bootloader_example describe FILE   tells what a bootloader or archive file holds
//   bootloader_example verify FILE DUMP
//                                      compares the pages a simulated box stored
//                                      (zor_sim_box --dump) with FILE's blocks
// Exit code 0 on success, 1 on a usage error, a file that does not load or
// stored pages that differ from the file.
#include "library/bootloader_files.h"
#include "platform/clock.h"
#include "tools/bootloader_fixtures.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Prints min to max only when min is nonzero; a zero minimum stands for no limit, so a range of 0
// to 5 prints nothing.
void PrintRange(const char* name, std::uint64_t min, std::uint64_t max) {
    if (min != 0) {
        std::printf("      %-8s %" PRIu64 " to %" PRIu64 "\n", name, min, max);
    }
}

// A zero mask means no bit is checked, so the line is left out; the value is shown only beside a
// nonzero mask.
void PrintValueMask(const char* name, std::uint64_t value, std::uint64_t mask) {
    if (mask != 0) {
        std::printf("      %-8s value 0x%" PRIx64 " mask 0x%" PRIx64 "\n", name, value, mask);
    }
}

// Shared by both sections: Describe calls it with the firmware header and again with the data
// header, so the same device fields are read at the same offsets in either.
void PrintDeviceRanges(const s_BL_Header& h) {
    std::printf("    fits devices with (no line: any):\n");
    PrintRange("I", h.U32(hdr::kDevIMin), h.U32(hdr::kDevIMax));
    PrintRange("D", h.U32(hdr::kDevDMin), h.U32(hdr::kDevDMax));
    PrintRange("H", h.U32(hdr::kDevHMin), h.U32(hdr::kDevHMax));
    PrintValueMask("F", h.U32(hdr::kDevFValue), h.U32(hdr::kDevFMask));
    PrintRange("V", h.U32(hdr::kDevVMin), h.U32(hdr::kDevVMax));
    PrintRange("M", h.U32(hdr::kDevMMin), h.U32(hdr::kDevMMax));
    PrintRange("C", h.U32(hdr::kDevCMin), h.U32(hdr::kDevCMax));
}

// Splits a packed version into four 16-bit fields, highest first: tools::Version(2, 1, 0, 1) gives
// 0x0002000100000001, which prints as 2.1.0.1.
std::string VersionText(std::uint64_t v) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(v >> 48 & 0xFFFF),
                  static_cast<unsigned>(v >> 32 & 0xFFFF), static_cast<unsigned>(v >> 16 & 0xFFFF),
                  static_cast<unsigned>(v & 0xFFFF));
    return text;
}

// Prints each section the file holds, firmware first when both are present. A nonzero seed in a
// header is reported as scrambled, and zero as plain.
void Describe(const TBootloaderFile& file) {
    if (file.HasFirmware()) {
        const TFirmwareInfo& fw = file.FirmwareInfo;
        std::printf("  firmware section: %zu blocks, header %s\n", file.FirmwareBlocks.size(),
                    file.FirmwareHeader.Seed() != 0 ? "scrambled" : "plain");
        std::printf("    name \"%s\", version %u.%u.%u.%u, A %u, F %u, D %u\n", fw.name, fw.V1,
                    fw.V2, fw.V3, fw.B, fw.A, fw.F, fw.D);
        PrintDeviceRanges(file.FirmwareHeader);
    }
    if (file.HasData()) {
        const s_BL_Header& h = file.DataHeader;
        // The first data block is the index block: it is left out of the page count and supplies
        // the sector mask.
        std::printf("  data section: %zu pages, sector mask 0x%02x, header %s\n",
                    file.DataBlocks.size() - 1, IndexSectorMask(file.DataBlocks.front()),
                    h.Seed() != 0 ? "scrambled" : "plain");
        std::printf("    title \"%s\"\n", file.DataTitle().c_str());
        // A zero stamp is skipped. Otherwise it is added to platform::kUnixTime2000 and formatted
        // with gmtime_r, so the printed time does not depend on the local time zone.
        if (const std::uint32_t stamp = h.U32(hdr::kDataTimeStamp); stamp != 0) {
            const std::time_t t = static_cast<std::time_t>(platform::kUnixTime2000 + stamp);
            std::tm tm{};
            gmtime_r(&t, &tm);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
            std::printf("    made %s\n", text);
        }
        std::printf("    pages:");
        // Starts at 1 to skip the index block, then lists the page number of every following block
        // in file order.
        for (std::size_t i = 1; i < file.DataBlocks.size(); ++i) {
            std::printf(" 0x%04x", file.DataBlocks[i].page);
        }
        std::printf("\n    fits firmware with (no line: any):\n");
        // A, F and B are 16-bit fields of the data header and D is a 32-bit one. The version range
        // is printed only when its minimum is nonzero, like the other ranges.
        PrintRange("A", h.U16(hdr::kDataAMin), h.U16(hdr::kDataAMax));
        PrintValueMask("F", h.U16(hdr::kDataFValue), h.U16(hdr::kDataFMask));
        if (h.U64(hdr::kDataVersionMin) != 0) {
            std::printf("      %-8s %s to %s\n", "version",
                        VersionText(h.U64(hdr::kDataVersionMin)).c_str(),
                        VersionText(h.U64(hdr::kDataVersionMax)).c_str());
        }
        PrintRange("B", h.U16(hdr::kDataBMin), h.U16(hdr::kDataBMax));
        PrintRange("D", h.U32(hdr::kDataDMin), h.U32(hdr::kDataDMax));
        PrintDeviceRanges(h);
    }
}

int Make(const std::string& dir) {
    using namespace tools;
    const TBootloaderFile firmware = MakeExampleFirmware();
    const TBootloaderFile data =
        MakeData({.pages = {0x0FC0},
                  .title = "ZOR parameter set: 4 cylinders, gear shift flash",
                  .timeStamp = static_cast<std::uint32_t>(883612800), // 2028-01-01
                  .versionMin = Version(2, 0, 0, 0),
                  .versionMax = Version(2, 0xFFFF, 0xFFFF, 0xFFFF),
                  .device = kExampleBox,
                  .seed = 1});
    TBootloaderFile fw = firmware;
    TBootloaderFile dt = data;
    // The || stops at the first failure, so data.dat is not attempted when firmware.bin cannot be
    // saved; either failure returns 1.
    if (!fw.Save(dir + "/firmware.bin") || !dt.Save(dir + "/data.dat")) {
        std::fprintf(stderr, "cannot write the example files into %s\n", dir.c_str());
        return 1;
    }
    std::printf("wrote %s/firmware.bin and %s/data.dat\n", dir.c_str(), dir.c_str());
    return 0;
}

// Returns 1 when the path does not load. A load that yields more than one file is reported as an
// archive, and its entries are numbered from 1.
int DescribeFile(const std::string& path) {
    TBootloaderFiles files;
    if (!files.Load(path)) {
        std::printf("%s: not a bootloader or archive file\n", path.c_str());
        return 1;
    }
    std::printf("%s: %s\n", path.c_str(), files.size() > 1 ? "archive file" : "bootloader file");
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files.size() > 1) {
            std::printf(" file %zu of %zu\n", i + 1, files.size());
        }
        Describe(files[i]);
    }
    return 0;
}

// Pages by command letter ('L' firmware, 'N' data) and page number.
using StoredPages = std::map<std::pair<char, std::uint32_t>, std::string>;

// Writes two lowercase digits per byte, high nibble first, so 0xA2 becomes "a2". Verify compares
// these strings exactly, so a dump written in uppercase hex would count as differing.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Reads a dump of zor_sim_box: "<L|N> <page, 4 hex> <512 hex>" a line.
bool ReadDump(const std::string& path, StoredPages* pages) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    // Any line that is not a page line fails the whole read. Words after the data are ignored, the
    // page is parsed as hex, and a later line for the same letter and page replaces an earlier
    // one.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string letter, page, data;
        if (!(words >> letter >> page >> data) || (letter != "L" && letter != "N") ||
            data.size() != 2 * kPageSize) {
            std::printf("%s: not a page line: %.40s\n", path.c_str(), line.c_str());
            return false;
        }
        (*pages)[{letter[0], static_cast<std::uint32_t>(std::stoul(page, nullptr, 16))}] = data;
    }
    return true;
}

// Every block of the file's firmware section as an 'L' page and of its data
// section as an 'N' page must be in the dump with the same bytes, and the
// dump must hold nothing else.
int Verify(const std::string& filePath, const std::string& dumpPath) {
    TBootloaderFiles files;
    // Archives are refused: only a file that loads as exactly one bootloader file can be checked.
    if (!files.Load(filePath) || files.size() != 1) {
        std::printf("%s: not a bootloader file\n", filePath.c_str());
        return 1;
    }
    StoredPages stored;
    if (!ReadDump(dumpPath, &stored)) {
        std::printf("%s: cannot read the dump\n", dumpPath.c_str());
        return 1;
    }
    StoredPages expected;
    // Both sections go into one map keyed by letter and page, with the data section's index block
    // included. Two blocks with the same page in one section collapse to the last one.
    for (const auto& [letter, blocks] :
         {std::pair<char, const TBL_BlockVector*>{'L', &files[0].FirmwareBlocks},
          std::pair<char, const TBL_BlockVector*>{'N', &files[0].DataBlocks}}) {
        for (const s_BL_Block& block : *blocks) {
            expected[{letter, block.page}] = Hex(block.data, kPageSize);
        }
    }
    int wrong = 0;
    // Each expected page counts once when it is missing or different. The next loop adds pages the
    // dump holds beyond the file, so no page is counted by both loops.
    for (const auto& [key, data] : expected) {
        const auto found = stored.find(key);
        if (found == stored.end()) {
            std::printf("  %c page 0x%04x: not stored\n", key.first, key.second);
            ++wrong;
        } else if (found->second != data) {
            std::printf("  %c page 0x%04x: stored with other bytes\n", key.first, key.second);
            ++wrong;
        }
    }
    for (const auto& [key, data] : stored) {
        if (expected.find(key) == expected.end()) {
            std::printf("  %c page 0x%04x: stored, but not in the file\n", key.first, key.second);
            ++wrong;
        }
    }
    const std::size_t firmware = files[0].FirmwareBlocks.size();
    const std::size_t data = files[0].DataBlocks.size();
    if (wrong != 0) {
        std::printf("%s: %d pages differ from %s\n", dumpPath.c_str(), wrong, filePath.c_str());
        return 1;
    }
    std::printf("the box stored exactly the file's blocks: %zu firmware pages and %zu data pages "
                "(index block included), byte for byte\n",
                firmware, data);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 3) {
        return Make(argv[2]);
    }
    // Every file is described even after a failure; OR-ing the results returns 1 when any file did
    // not load.
    if (command == "describe" && argc >= 3) {
        int result = 0;
        for (int i = 2; i < argc; ++i) {
            result |= DescribeFile(argv[i]);
        }
        return result;
    }
    if (command == "verify" && argc == 4) {
        return Verify(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: bootloader_example make DIR | describe FILE... | verify FILE DUMP\n");
    return 1;
}
