// Where a program's main window opens: at the position stored from the last
// run when the whole window fits the desktop there, else centred.
#pragma once

#include <cstdint>
#include <optional>

struct TRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TPoint {
    int left = 0;
    int top = 0;
};

// The window's left and top. A stored coordinate that is missing, negative,
// or would put the window's right (bottom) edge beyond the desktop's is
// replaced by the centred one; each coordinate is judged on its own. The
// desktop is the virtual area of all screens.
TPoint PlaceWindow(std::optional<std::uint32_t> storedLeft, std::optional<std::uint32_t> storedTop,
                   int windowWidth, int windowHeight, const TRect& desktop);

// The virtual area of all screens (virtual_desktop.cpp, in zor_library_gui);
// empty without a screen.
TRect VirtualDesktop();
