/*
 * Reports a reachable window system as soon as one of three environment variables, checked in
 * order, holds a non-empty value.
 */
#include "platform/display.h"

#include "platform/environment.h"

#include <initializer_list>

namespace platform {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const auto value = EnvironmentValue(name);
        if (value && !value->empty()) {
            return true;
        }
    }
    return false;
}

} // namespace platform
