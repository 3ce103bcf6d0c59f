// ZOR: the parameter-set editor's window until it is closed. The exit code is
// always 1.
#include "configurator/main_form.h"
#include "configurator/zor_picture.h"
#include "forms/zor_strings.h"
#include "library/window_program.h"

namespace {

constexpr int kExitCode = 1;

} // namespace

int main(int argc, char** argv) {
    return RunWindowProgram<zor::TMainForm>(
        argc, argv,
        {&forms::ZorStrings(), forms::zsTitle,
         "zor: the window needs a display (DISPLAY or WAYLAND_DISPLAY is not set)\n",
         [] { return kExitCode; }, zor::ZorPicture});
}
