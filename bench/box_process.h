// What the benchmarks share: a simulated box in a child process, so that the
// CPU time measured is the host's alone, and that CPU time.
#pragma once

#include "sim/box_protocol.h"
#include "sim/pty_pair.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace bench {

// CPU time of this process (all its threads), in seconds.
double CpuSeconds();

// A simulated box in a child process on a pseudo-terminal of its own, whose
// port stands in folder under the given name; it answers (and, when its
// configuration says so, reports) at the line speed until the object goes.
class BoxProcess {
public:
    BoxProcess(sim::DeviceFolder& folder, const std::string& port, sim::BoxConfig config = {});
    ~BoxProcess();
    BoxProcess(const BoxProcess&) = delete;
    BoxProcess& operator=(const BoxProcess&) = delete;

    const std::string& Port() const { return pty_->PortName(); }

private:
    std::unique_ptr<sim::PtyPair> pty_;
    pid_t child_ = -1;
    int control_ = -1;
};

} // namespace bench
