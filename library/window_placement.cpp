#include "library/window_placement.h"

namespace {

// One coordinate: kept when it lies on the desktop with the whole extent.
int Place(std::optional<std::uint32_t> stored, int extent, int desktopStart, int desktopExtent) {
    const std::int64_t centred =
        desktopStart + (static_cast<std::int64_t>(desktopExtent) - extent) / 2;
    if (!stored) {
        return static_cast<int>(centred);
    }
    // Stored as a 32-bit number: a negative coordinate comes back above 2^31.
    const std::int64_t value = static_cast<std::int32_t>(*stored);
    if (value < 0 || value + extent > static_cast<std::int64_t>(desktopStart) + desktopExtent) {
        return static_cast<int>(centred);
    }
    return static_cast<int>(value);
}

} // namespace

TPoint PlaceWindow(std::optional<std::uint32_t> storedLeft, std::optional<std::uint32_t> storedTop,
                   int windowWidth, int windowHeight, const TRect& desktop) {
    return {Place(storedLeft, windowWidth, desktop.left, desktop.width),
            Place(storedTop, windowHeight, desktop.top, desktop.height)};
}
