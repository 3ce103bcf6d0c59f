/*
 * Fills a field with a fill byte, then copies as much text as fits.
 */
#include "converter/fixed_field.h"

#include <algorithm>
#include <cstring>

namespace converter {

void CopyFixedField(void* field, const std::string& text, std::size_t width, char fill) {
    std::memset(field, fill, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

} // namespace converter
