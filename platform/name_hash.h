// Hashes of names for the tables that index names read from files (INI
// sections and keys, settings-store values): SipHash-2-4 under a key drawn
// at random once per process, so that no file can be written whose names
// all fall on one place of a table, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct SipHashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-2-4 of the bytes under key.
std::uint64_t SipHash24(const SipHashKey& key, std::string_view bytes);

// The keyed hash of name with ASCII letters folded to lower case, so that
// names equal without regard to ASCII case hash alike; tweak picks one of
// many independent hashes (a table per section uses the section's number).
std::uint64_t HashNameNoCase(std::string_view name, std::uint64_t tweak = 0);

// For unordered containers of names that compare without regard to ASCII case.
struct NameHashNoCase {
    std::size_t operator()(std::string_view name) const {
        return static_cast<std::size_t>(HashNameNoCase(name));
    }
};

} // namespace platform
