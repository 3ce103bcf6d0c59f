// The parser of a box's comment and settings reports. The first input byte
// says how many of the following bytes are the comment; the rest is the
// settings text.
#include "paramset/settings_message.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = data[0] < rest.size() ? data[0] : rest.size();
    const std::string_view comment = rest.substr(0, split);
    const std::string_view settings = rest.substr(split);
    paramset::ParameterBlock block;
    (void)paramset::ParseSettingsMessage(block, comment, settings);
    return 0;
}
