// The bootloader files of an archive or of one plain bootloader file, from a
// stream and from disk. What reads must write, and read again as the same
// number of files.
#include "library/bootloader_files.h"

#include "fuzz/fuzz_file.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    TBootloaderFiles files;
    const bool read = files.Read(in);
    if (read == files.empty())
        std::abort(); // a read list is never empty, a refused one always

    TBootloaderFiles loaded;
    if (loaded.Load(fuzz::PutFile(data, size)) != read || loaded.size() != files.size())
        std::abort();
    if (!read)
        return 0;

    std::ostringstream out;
    if (!files.Write(out))
        std::abort();
    std::istringstream again(out.str());
    TBootloaderFiles copy;
    if (!copy.Read(again) || copy.size() != files.size())
        std::abort();
    return 0;
}
