#include "library/bootloader_files.h"

#include "library/bootloader_header.h"
#include "library/byte_order.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"

namespace {

constexpr std::size_t kFirstBlockSizes = 64;
constexpr std::size_t kWordsPerBlock = kBlockSize / 4; // 66

// The smallest bootloader file is a section header and one block.
constexpr std::size_t kSmallestFileRecords = 2;

// Bytes between the stream's position and its end; -1 when it cannot tell.
std::streamoff Remaining(std::istream& in) {
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1) || !in.seekg(0, std::ios::end)) {
        in.clear();
        return -1;
    }
    const std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in) {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return end - here;
}

} // namespace

std::size_t ArchiveDirectoryBlocks(std::uint32_t count) {
    if (count <= kFirstBlockSizes) {
        return 1;
    }
    return 1 + (count - kFirstBlockSizes + kWordsPerBlock - 1) / kWordsPerBlock;
}

bool TBootloaderFiles::Read(std::istream& in) {
    clear();
    const std::streampos start = in.tellg();
    const std::streamoff remaining = Remaining(in);

    TBL_Record first;
    in.read(reinterpret_cast<char*>(first.bytes), static_cast<std::streamsize>(kBlockSize));
    if (in.gcount() != static_cast<std::streamsize>(kBlockSize)) {
        return false;
    }

    if (first.U32(0) != kArchiveMagic) {
        in.seekg(start);
        if (!in) {
            return false;
        }
        emplace_back();
        if (!back().Read(in)) {
            clear();
            return false;
        }
        return true;
    }

    const std::uint32_t count = first.U32(4);
    if (count == 0) {
        return false;
    }
    const std::size_t directory = ArchiveDirectoryBlocks(count);
    // A count that the stream cannot hold is refused before anything is read.
    if (remaining >= 0 &&
        static_cast<std::uint64_t>(remaining) / kBlockSize <
            directory + static_cast<std::uint64_t>(count) * kSmallestFileRecords) {
        return false;
    }
    for (std::size_t i = 1; i < directory; ++i) {
        TBL_Record skipped;
        in.read(reinterpret_cast<char*>(skipped.bytes), static_cast<std::streamsize>(kBlockSize));
        if (in.gcount() != static_cast<std::streamsize>(kBlockSize)) {
            return false;
        }
    }
    // One file after the other: nothing is allocated ahead from the count.
    for (std::uint32_t i = 0; i < count; ++i) {
        emplace_back();
        if (!back().Read(in)) {
            clear();
            return false;
        }
    }
    return true;
}

bool TBootloaderFiles::Load(const std::string& path) {
    // Only a regular file is read, and it is opened as one: a named pipe
    // put in its place would hold an open for reading until a writer came,
    // and a folder or a device is no bootloader file.
    platform::FileInputStream in(path);
    if (!in) {
        clear();
        return false;
    }
    return Read(in);
}

bool TBootloaderFiles::Write(std::ostream& out) {
    if (empty()) {
        return false;
    }
    if (size() == 1) {
        return front().Write(out);
    }
    if (size() > UINT32_MAX) {
        return false;
    }
    const std::streampos start = out.tellp();
    const auto count = static_cast<std::uint32_t>(size());
    const std::size_t blocks = ArchiveDirectoryBlocks(count);
    std::vector<std::uint8_t> directory(blocks * kBlockSize, 0);
    PutU32(directory.data(), kArchiveMagic);
    PutU32(directory.data() + 4, count);

    auto writeDirectory = [&] {
        out.write(reinterpret_cast<const char*>(directory.data()),
                  static_cast<std::streamsize>(directory.size()));
        return static_cast<bool>(out);
    };
    if (start == std::streampos(-1) || !writeDirectory()) {
        return false;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        // A member without sections would make an archive that no reader takes.
        TBootloaderFile& file = (*this)[i];
        if (!file.HasFirmware() && !file.HasData()) {
            return false;
        }
        const std::streampos before = out.tellp();
        if (!file.Write(out)) {
            return false;
        }
        const std::streamoff length = out.tellp() - before;
        PutU32(directory.data() + 8 + 4 * i, static_cast<std::uint32_t>(length / kBlockSize));
    }
    const std::streampos end = out.tellp();
    if (!out.seekp(start) || !writeDirectory() || !out.seekp(end)) {
        return false;
    }
    return true;
}

bool TBootloaderFiles::Save(const std::string& path) {
    return platform::WriteFileAtomically(path, [this](std::ostream& out) { return Write(out); });
}
