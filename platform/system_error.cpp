#include "platform/system_error.h"

#include <cstring>

namespace platform {
namespace {

// strerror_r comes in two flavours; both overloads take what the library has.
[[maybe_unused]] const char* Pick(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* Pick(const char* result, const char*) {
    return result;
}

} // namespace

std::string SystemErrorText(int error) {
    char buffer[256] = {};
    const char* text = Pick(strerror_r(error, buffer, sizeof buffer), buffer);
    if (text == nullptr || *text == '\0') {
        return "Unknown error " + std::to_string(error);
    }
    return text;
}

} // namespace platform
