// The input of a harness as a file on disk, for readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Replaces the content of this process's scratch file (in TMPDIR or /tmp,
// removed when the process ends) with the bytes; its path.
const std::string& PutFile(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
