#include "platform/name_hash.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The key 00 01 ... 0F of SipHash's published test vectors.
const platform::SipHashKey kVectorKey{0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL};

// The message 00 01 ... of the given length.
std::string Counting(std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

TEST(NameHash, SipHashGivesThePublishedValues) {
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } rows[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {7, 0xab0200f58b01d137ULL},
        {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::SipHash24(kVectorKey, Counting(row.length)), row.hash) << row.length;
    }
}

TEST(NameHash, NamesEqualButForAsciiCaseHashAlike) {
    EXPECT_EQ(platform::HashNameNoCase("Port"), platform::HashNameNoCase("pORT"));
    EXPECT_EQ(platform::HashNameNoCase("AlternativeSettings2", 7),
              platform::HashNameNoCase("alternativesettings2", 7));
    // Bytes above ASCII are not folded.
    EXPECT_NE(platform::HashNameNoCase("\xC4"), platform::HashNameNoCase("\xE4"));
    // Another tweak is another hash.
    EXPECT_NE(platform::HashNameNoCase("Port", 1), platform::HashNameNoCase("Port", 2));
}

TEST(NameHash, ManyNamesSpreadOverTheLowBits) {
    // The tables use the low bits: 4096 names in 8192 slots leave few
    // places shared, for any key the process drew.
    std::set<std::uint64_t> places;
    for (int i = 0; i < 4096; ++i) {
        // Built piece by piece: GCC 12 at -O3 warns wrongly about "k" + text.
        std::string name(1, 'k');
        name += std::to_string(i);
        places.insert(platform::HashNameNoCase(name) & 8191);
    }
    EXPECT_GT(places.size(), 3000u);
}

} // namespace
