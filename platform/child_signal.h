// A program may be started with SIGCHLD ignored (its parent's choice is
// inherited); children's exit codes are then lost to waitpid. Programs that
// start children reset it at start-up.
#pragma once

namespace platform {

// Sets the disposition of SIGCHLD back to the default.
void RestoreDefaultChildSignal();

} // namespace platform
