/*
 * Builds and writes the converter's data file. Reset gives a plain header with the data magic, and
 * the caller fills DataHeader and DataBlocks, with Assign turning an image into pages and
 * BuildDataBlocks turning pages into blocks. WriteData or Save then emits the stored header
 * followed by every block, rebuilding StoredDataHeader from the plain header on each write.
 */
#include "converter/data_file.h"

#include "library/crc32.h"
#include "library/random_fill.h"
#include "library/scrambling.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace converter {

void TDataFileWriter::Reset() {
    DataHeader = s_BL_Header{};
    DataHeader.SetU32(hdr::kMagic, kDataMagic);
    StoredDataHeader = DataHeader;
    DataBlocks.clear();
}

bool TDataFileWriter::WriteData(std::ostream& out) {
    // The block count is taken from DataBlocks at write time, so blocks added after Reset are
    // counted.
    DataHeader.SetU32(hdr::kBlockCount, static_cast<std::uint32_t>(DataBlocks.size()));
    StoredDataHeader = DataHeader;
    // Only the stored copy gets a new seed and is scrambled; DataHeader keeps its plain form for
    // the next write.
    if (StoredDataHeader.Seed() != 0) {
        std::uint8_t seed[4];
        std::memcpy(seed, StoredDataHeader.bytes + hdr::kSeed, sizeof seed);
        MakeRandomSeed(seed, sizeof seed);
        std::memcpy(StoredDataHeader.bytes + hdr::kSeed, seed, sizeof seed);
        ScrambleHeader(StoredDataHeader, TSectionKind::Data);
    }
    // The CRC is set after scrambling, so the value written is the one computed from the header as
    // stored.
    StoredDataHeader.SetU32(hdr::kCrc, SectionCrc(StoredDataHeader, DataBlocks));
    if (!out.write(reinterpret_cast<const char*>(StoredDataHeader.bytes), kBlockSize)) {
        return false;
    }
    for (const s_BL_Block& block : DataBlocks) {
        if (!out.write(reinterpret_cast<const char*>(block.Bytes()), kBlockSize)) {
            return false;
        }
    }
    return true;
}

bool TDataFileWriter::Save(const std::string& path) {
    return platform::WriteFileAtomically(path,
                                         [this](std::ostream& out) { return WriteData(out); });
}

// Example: start 0x1F0 gives page 1 filled from offset 0xF0; every later page starts at offset 0.
// A length of 0 leaves pages empty.
void Assign(TBL_PageVector& pages, std::uint32_t start, const void* image, std::uint32_t length) {
    pages.clear();
    const auto* p = static_cast<const std::uint8_t*>(image);
    std::uint32_t number = start >> 8;
    std::uint32_t offset = start & 0xFF;
    while (length != 0) {
        TBL_Page page;
        page.page = number;
        std::memset(page.data, 0xFF, sizeof page.data);
        std::memset(page.valid, 0x00, sizeof page.valid);
        const std::uint32_t count = std::min<std::uint32_t>(kPageSize - offset, length);
        std::memcpy(page.data + offset, p, count);
        std::memset(page.valid + offset, 0xFF, count);
        pages.push_back(page);
        p += count;
        length -= count;
        offset = 0;
        ++number;
    }
}

std::uint16_t PageFlags(std::uint32_t) {
    return 0;
}

void BuildDataBlocks(const TBL_PageVector& pages, TBL_BlockVector& blocks) {
    BuildBlocks(pages, blocks);
    std::uint16_t mask = 0;
    for (const TBL_Page& page : pages) {
        mask = static_cast<std::uint16_t>(mask | PageFlags(page.page));
    }
    s_BL_Block& index = blocks.front();
    SetIndexSectorMask(index, mask);
    FinishIndexBlock(index);
}

std::uint32_t SecondsSince2000(const std::string& path) {
    const auto t = platform::FileModifiedTime(path);
    if (!t) {
        return 0;
    }
    // Whole seconds from 2000-01-01, truncated toward zero on both sides of it.
    std::int64_t seconds = t->seconds - platform::kUnixTime2000;
    // Example: -3 s plus 500000000 ns (2.5 s before 2000) becomes -2, and the cast then keeps the
    // low 32 bits, 0xFFFFFFFE.
    if (seconds < 0 && t->nanoseconds > 0) {
        seconds += 1;
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

} // namespace converter
