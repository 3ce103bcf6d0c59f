// Whether a window system can be reached, asked before a window program
// creates its application object (Qt would abort without one).
#pragma once

namespace platform {

// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set and not empty.
bool DisplayAvailable();

} // namespace platform
