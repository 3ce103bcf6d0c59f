/*
 * Builds ZOR's window-program description once, as a function-local static, and returns the same
 * object on every call.
 */
#include "configurator/zor_program.h"

#include "configurator/zor_picture.h"
#include "forms/zor_strings.h"

namespace zor {
namespace {

constexpr int kExitCode = 1;

} // namespace

const TWindowProgram& ZorWindowProgram() {
    static const TWindowProgram program{
        &forms::ZorStrings(), forms::zsTitle,
        "zor: the window needs a display (DISPLAY or WAYLAND_DISPLAY is not set)\n",
        [] { return kExitCode; }, ZorPicture};
    return program;
}

} // namespace zor
