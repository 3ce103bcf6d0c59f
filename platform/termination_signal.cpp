/*
 * Sets up the self-pipe once: Install opens a non-blocking pipe, publishes its write end, then
 * puts OnTerminationSignal on each signal not already ignored. The handler records the first
 * signal in gCaught and writes a byte to the pipe; a main loop watches the read end, drains it and
 * ends with EndBySignal.
 */
#include "platform/termination_signal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> gCaught{0};
std::atomic<int> gWriteEnd{-1};
int gReadEnd = -1;
std::once_flag gOnce;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

void OnTerminationSignal(int signal) {
    // errno is saved because write may change it under the interrupted code.
    const int savedErrno = errno;
    int none = 0;
    // Succeeds only while gCaught is 0, so later signals never replace the first.
    gCaught.compare_exchange_strong(none, signal);
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        // A full pipe already says that a signal came.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void Install() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return;
    }
    // Stored before any handler is installed, so a signal arriving right after sigaction finds the
    // pipe.
    gWriteEnd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal the program was started with ignored stays ignored
        // (nohup's SIGHUP).
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        if (sigaction(signal, &action, nullptr) != 0) {
            return;
        }
    }
    // Set only once every handler is in place; an earlier return leaves -1.
    gReadEnd = fds[0];
}

} // namespace

int CatchTerminationSignals() {
    std::call_once(gOnce, Install);
    return gReadEnd;
}

int CaughtTerminationSignal() {
    return gCaught.load();
}

void DrainTerminationPipe() {
    if (gReadEnd < 0) {
        return;
    }
    char bytes[64];
    // The read end is non-blocking, so the loop stops once the pipe is empty.
    while (read(gReadEnd, bytes, sizeof bytes) > 0) {
    }
}

void EndBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // Unblocked because the calling thread may hold it blocked; raise then delivers it.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

} // namespace platform
