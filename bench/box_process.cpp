/*
 * Runs a simulated box in a forked child on a pseudo-terminal pair made before the fork, so both
 * processes share it. The child serves until the parent closes its end of the control pipe; the
 * destructor does that, then waits for the child.
 */
#include "bench/box_process.h"

#include "sim/sim_box.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace bench {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

BoxProcess::BoxProcess(sim::DeviceFolder& folder, const std::string& port, sim::BoxConfig config)
    : pty_(std::make_unique<sim::PtyPair>(folder, port)) {
    int control[2];
    if (pipe(control) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    child_ = fork();
    if (child_ < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child_ == 0) {
        // The box: answers until the host closes its end of the control pipe.
        close(control[1]);
        {
            sim::SimBox box(pty_->Master(), pty_->Slave(), std::move(config));
            box.Start();
            char c;
            // read returns 0 only once every write end is closed, including copies held by other
            // forked processes.
            while (read(control[0], &c, 1) > 0) {
            }
            box.Stop();
        }
        // _exit skips the exit handlers and stdio flushing inherited from the parent.
        _exit(0);
    }
    close(control[0]);
    control_ = control[1];
}

BoxProcess::~BoxProcess() {
    // Closing the write end ends the child's read loop, so waitpid returns once the box has
    // stopped.
    close(control_);
    int status = 0;
    waitpid(child_, &status, 0);
}

} // namespace bench
