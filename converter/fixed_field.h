// Copying a text into a fixed-width field of a record.
#pragma once

#include <cstddef>
#include <string>

namespace converter {

// Sets width bytes of field to fill, then copies the first min(width,
// length) characters of text; no terminator is added, so a text of width
// characters or more fills the field completely.
void CopyFixedField(void* field, const std::string& text, std::size_t width, char fill);

} // namespace converter
