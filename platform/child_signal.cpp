/*
 * Calls std::signal with SIG_DFL for SIGCHLD; other signals are left alone.
 */
#include "platform/child_signal.h"

#include <csignal>

namespace platform {

void RestoreDefaultChildSignal() {
    std::signal(SIGCHLD, SIG_DFL);
}

} // namespace platform
