/*
 * Reports serial line trouble as a bit mask by checking that the port's queues can still be read
 * and that it has not hung up, then comparing the kernel's error counters with the counts kept
 * from the previous call. Callers keep one SerialErrorCounts per port and hand it back on every
 * call.
 */
#include "platform/serial.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace platform {
namespace {

// A counter that moved since the last look sets its bit.
std::uint32_t Moved(std::uint32_t& last, int now, std::uint32_t bit) {
    // Any change sets the bit, not only a rise, and the new value is kept for the next call.
    const auto value = static_cast<std::uint32_t>(now);
    const bool moved = value != last;
    last = value;
    return moved ? bit : 0u;
}

bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

std::uint32_t ClearSerialErrors(int fd, SerialErrorCounts& counts, SerialQueues& queues) {
    std::uint32_t mask = 0;
    if (!GetSerialQueues(fd, queues) || HungUp(fd)) {
        queues = SerialQueues{};
        mask |= kSerialPortFailed;
    }
    serial_icounter_struct now{};
    if (::ioctl(fd, TIOCGICOUNT, &now) == 0) {
        std::uint32_t moved = 0;
        moved |= Moved(counts.bufferOverrun, now.buf_overrun, kSerialBufferOverrun);
        moved |= Moved(counts.overrun, now.overrun, kSerialOverrun);
        moved |= Moved(counts.parity, now.parity, kSerialParityError);
        moved |= Moved(counts.frame, now.frame, kSerialFrameError);
        moved |= Moved(counts.brk, now.brk, kSerialBreak);
        // The first successful read only records the counts, so errors counted before the port was
        // watched are not reported.
        if (counts.known) {
            mask |= moved;
        }
        counts.known = true;
    }
    return mask;
}

} // namespace platform
