// One bootloader file (firmware, data or combined) from a stream and from
// disk. What reads must write, and what it writes must read again with the
// same sections, firmware name and data title.
#include "library/bootloader_file.h"

#include "fuzz/fuzz_file.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    TBootloaderFile file;
    const bool read = file.Read(in);

    TBootloaderFile loaded;
    if (loaded.Load(fuzz::PutFile(data, size)) != read)
        std::abort(); // the stream and the file disagree
    if (!read)
        return 0;

    (void)file.FirmwareName();
    (void)file.DataTitle();
    std::ostringstream out;
    if (!file.Write(out))
        std::abort();
    std::istringstream again(out.str());
    TBootloaderFile copy;
    // The header of a section without blocks is no part of the file (a
    // combined file may carry one); only present sections are compared.
    if (!copy.Read(again) || copy.FirmwareBlocks.size() != file.FirmwareBlocks.size() ||
        copy.DataBlocks.size() != file.DataBlocks.size() ||
        (file.HasFirmware() && copy.FirmwareName() != file.FirmwareName()) ||
        (file.HasData() && copy.DataTitle() != file.DataTitle()))
        std::abort();
    return 0;
}
