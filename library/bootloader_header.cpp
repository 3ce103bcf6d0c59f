/*
 * Gives bounds-checked little-endian access and fixed-size text fields on 264-byte records, and
 * computes the CRC that ties a section header to its blocks.
 */
#include "library/bootloader_header.h"

#include "library/byte_order.h"
#include "library/crc32.h"

#include <algorithm>
#include <cassert>
#include <cstring>

std::uint16_t TBL_Record::U16(std::size_t offset) const {
    // The bound is checked by assert only, so builds with NDEBUG do no check.
    assert(offset + 2 <= kBlockSize);
    return GetU16(bytes + offset);
}

std::uint32_t TBL_Record::U32(std::size_t offset) const {
    assert(offset + 4 <= kBlockSize);
    return GetU32(bytes + offset);
}

std::uint64_t TBL_Record::U64(std::size_t offset) const {
    assert(offset + 8 <= kBlockSize);
    return GetU64(bytes + offset);
}

void TBL_Record::SetU16(std::size_t offset, std::uint16_t value) {
    assert(offset + 2 <= kBlockSize);
    PutU16(bytes + offset, value);
}

void TBL_Record::SetU32(std::size_t offset, std::uint32_t value) {
    assert(offset + 4 <= kBlockSize);
    PutU32(bytes + offset, value);
}

void TBL_Record::SetU64(std::size_t offset, std::uint64_t value) {
    assert(offset + 8 <= kBlockSize);
    PutU64(bytes + offset, value);
}

std::string TBL_Record::Text(std::size_t offset, std::size_t size) const {
    assert(offset + size <= kBlockSize && size > 0);
    const char* begin = reinterpret_cast<const char*>(bytes + offset);
    // The length is capped at size - 1; with the 72-byte name field and no NUL, 71 characters come
    // back.
    const std::size_t length = strnlen(begin, size - 1);
    return std::string(begin, length);
}

void TBL_Record::SetText(std::size_t offset, std::size_t size, std::string_view text) {
    assert(offset + size <= kBlockSize && size > 0);
    // Zeroing first leaves no old bytes behind and keeps at least one NUL, since at most size - 1
    // bytes are copied.
    std::memset(bytes + offset, 0, size);
    std::memcpy(bytes + offset, text.data(), std::min(text.size(), size - 1));
}

std::uint32_t SectionCrc(const s_BL_Header& stored, const TBL_BlockVector& blocks) {
    // The magic, count and CRC fields are left out; a header with 3 blocks feeds 252 + 3 × 264
    // bytes into the register.
    std::uint32_t r = Crc32Update(stored.bytes + hdr::kSeed, kBlockSize - hdr::kSeed, kCrc32Start);
    for (const s_BL_Block& block : blocks) {
        r = Crc32Update(block.Bytes(), kBlockSize, r);
    }
    return ~r;
}
