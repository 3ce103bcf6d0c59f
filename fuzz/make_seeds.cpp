// Writes the bootloader seeds of the fuzz corpus from the test fixtures:
//   fuzz_make_seeds DIR   fills DIR/bootloader_file and DIR/bootloader_files
// Small on purpose: one block or page per section.
#include "library/bootloader_files.h"
#include "tools/bootloader_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Reads the bytes back and compares them, so a write that failed or was cut short shows as false
// instead of leaving a wrong seed.
bool Put(const std::filesystem::path& path, const std::string& bytes) {
    tools::WriteFile(path, bytes);
    return tools::ReadFile(path) == bytes;
}

} // namespace

// Exits with 2 on wrong usage, 1 when any seed could not be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
        return 2;
    }
    using namespace tools;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "bootloader_file");
    std::filesystem::create_directories(dir / "bootloader_files");

    // Each file kind comes in a plain form and in a form with a seed and device or version limits,
    // so the corpus starts from both variants.
    const FirmwareSpec plainFw = {.name = "ZOR fw", .blocks = 1};
    const FirmwareSpec scrambledFw = {
        .name = "ZOR fw 2", .V1 = 2, .device = {.HMin = 1, .HMax = 2}, .seed = 0x5EED, .blocks = 1};
    const DataSpec plainData = {.pages = {0x0FC0}, .title = "ZOR data"};
    const DataSpec scrambledData = {.pages = {0x0FC0},
                                    .title = "ZOR data 2",
                                    .timeStamp = 883612800,
                                    .AMin = 1,
                                    .AMax = 1,
                                    .versionMin = Version(2, 0, 0, 0),
                                    .versionMax = Version(2, 0xFFFF, 0xFFFF, 0xFFFF),
                                    .seed = 1};
    // The && chain stops at the first failed write and leaves the later seeds unwritten. ok
    // carries the failure to the message below.
    bool ok =
        Put(dir / "bootloader_file" / "firmware.bin", Bytes(MakeFirmware(plainFw))) &&
        Put(dir / "bootloader_file" / "firmware-scrambled.bin", Bytes(MakeFirmware(scrambledFw))) &&
        Put(dir / "bootloader_file" / "data.dat", Bytes(MakeData(plainData))) &&
        Put(dir / "bootloader_file" / "data-scrambled.dat", Bytes(MakeData(scrambledData))) &&
        Put(dir / "bootloader_file" / "combined.bin",
            Bytes(MakeCombined(scrambledFw, scrambledData)));

    // The archive holds one plain firmware and one data file with a seed. bootloader_files also
    // gets a lone plain data file, since that harness also takes a single plain bootloader file.
    TBootloaderFiles archive;
    archive.push_back(MakeFirmware(plainFw));
    archive.push_back(MakeData(scrambledData));
    std::ostringstream out;
    // The archive is only written if every earlier seed was written.
    ok = ok && archive.Write(out) && Put(dir / "bootloader_files" / "archive.bin", out.str()) &&
         Put(dir / "bootloader_files" / "data.dat", Bytes(MakeData(plainData)));
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
