#include "library/box_connection.h"

#include "platform/clock.h"
#include "platform/serial.h"

#include <algorithm>

namespace {

// The longest single wait for the worker's next state. The worker wakes
// the owner at each change; the bound only covers a link closed by
// another thread, which the worker does not report.
constexpr std::uint64_t kLongestWaitMs = 50;

bool IsAnswered(int state) {
    return state == lsReady || state == lsBusy;
}

} // namespace

TConnectResult TBoxConnection::Start(const std::string& port, std::uint32_t delayMs) {
    // The system's own words for a port it refuses, before the link
    // changes anything on the line.
    if (const int error = platform::ProbeSerialPort(port); error != 0) {
        return {TConnectFailure::PortUnavailable, error};
    }

    if (!FLink.Open(port.c_str())) {
        return {TConnectFailure::CannotOpen, 0};
    }
    FPort = port;
    FIdentity = {};
    FLink.FDelay = delayMs;
    // Without a worker the port is closed again: left open it would stay
    // held by this program. A worker that never began is stopped, so that
    // nothing talks to the box behind the owner's back.
    if (!FLink.StartThread() || !AwaitWorkerStart()) {
        FLink.Close();
        return {TConnectFailure::NoWorker, 0};
    }
    return {};
}

// Waits for the worker's next change of state until endMs on the
// monotonic clock; false once that has passed.
bool TBoxConnection::AwaitNextState(std::uint64_t endMs) const {
    const std::uint64_t now = platform::MonotonicMs();
    if (now >= endMs) {
        return false;
    }
    FLink.AwaitStateChange(static_cast<std::uint32_t>(std::min(endMs - now, kLongestWaitMs)));
    return true;
}

bool TBoxConnection::AwaitWorkerStart() const {
    // The owner's thread sleeps until the worker reports instead of spinning.
    const std::uint64_t end =
        platform::MonotonicMs() + static_cast<std::uint64_t>(kWorkerStartLimit.count());
    while (FLink.FLinkState.load() == lsIdle) {
        if (!AwaitNextState(end)) {
            return false;
        }
    }
    return true;
}

bool TBoxConnection::Answered() const {
    return IsAnswered(FLink.FLinkState.load());
}

bool TBoxConnection::AwaitAnswer(std::chrono::milliseconds limit) const {
    const std::uint64_t end = platform::MonotonicMs() +
                              static_cast<std::uint64_t>(std::max<std::int64_t>(limit.count(), 0));
    while (!Answered()) {
        if (!FLink.IsOpen() || !AwaitNextState(end)) {
            return false;
        }
    }
    return true;
}

TLinkState TBoxConnection::LinkState() const {
    return static_cast<TLinkState>(FLink.FLinkState.load());
}

bool TBoxConnection::Connected() const {
    // Finish and Close both leave the stop flag set: no connection then.
    return Answered() && FLink.FStop.load() == 0;
}

bool TBoxConnection::ReadBox(std::uint32_t maxBaud) {
    FIdentity = {};
    FLink.SetSpeed(maxBaud); // a refused switch: the queries run at the old speed
    return FLink.ReadBootloaderVersion(&FIdentity.bootloader) &&
           FLink.ReadDeviceInfo(&FIdentity.device) && FLink.ReadFirmwareInfo(&FIdentity.firmware);
}

void TBoxConnection::FinishAndClose() {
    if (Connected()) {
        // The worker is parked during a run.
        FLink.Resume();
        FLink.Finish();
    }
    FLink.Close();
}

void TBoxConnection::Close() {
    FLink.Close();
}
