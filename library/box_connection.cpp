#include "library/box_connection.h"

#include "platform/serial.h"

#include <thread>

namespace {

constexpr auto kStartPoll = std::chrono::milliseconds(1);
constexpr auto kAnswerPoll = std::chrono::milliseconds(5);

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

bool TBoxConnection::AwaitWorkerStart() const {
    // The owner's thread sleeps between looks instead of spinning.
    const auto end = std::chrono::steady_clock::now() + kWorkerStartLimit;
    while (FLink.FLinkState.load() == lsIdle) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kStartPoll);
    }
    return true;
}

bool TBoxConnection::Answered() const {
    return IsAnswered(FLink.FLinkState.load());
}

bool TBoxConnection::AwaitAnswer(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!Answered()) {
        if (!FLink.IsOpen() || std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kAnswerPoll);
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
