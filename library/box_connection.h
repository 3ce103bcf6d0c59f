// Connecting to a box: the way from a port name to a box whose bootloader
// has answered and been read.
//
// Start tries the port for exclusive use (a port that another program holds
// is reported with the system's error before the link touches it), opens it
// through the bootloader link, starts the link's worker and waits until the
// worker has begun to wake the box. The box answers when the user switches
// it on: Answered() turns true, and ReadBox switches the line to the fastest
// speed allowed and asks for the bootloader's version, the box's identity
// and the firmware in it. The programming run then writes through Link().
//
// What the owner reads about the link (its state, whether a bootloader
// connection is open) goes through this class; the link's own flags stay
// the link's business.
//
//   TBoxConnection box;
//   if (box.Start("ttyUSB0", 0).failure == TConnectFailure::None &&
//       box.AwaitAnswer(std::chrono::seconds(20)) && box.ReadBox(115200)) {
//       ... box.Identity().device ...
//   }
//   box.FinishAndClose();
#pragma once

#include "library/boot_loader.h"
#include "library/device_info.h"

#include <chrono>
#include <cstdint>
#include <string>

// Why Start failed.
enum class TConnectFailure {
    None,            // the worker wakes the box
    PortUnavailable, // the system refused the port (held elsewhere, missing); see systemError
    CannotOpen,      // the link could not set the port up
    NoWorker,        // the worker could not be started, or never began
};

struct TConnectResult {
    TConnectFailure failure = TConnectFailure::None;
    int systemError = 0; // the system's error number with PortUnavailable
};

// What the box said about itself.
struct TBoxIdentity {
    TBootloaderVersion bootloader{};
    TDeviceInfo device{};
    TFirmwareInfo firmware{};
};

class TBoxConnection {
public:
    // How long Start waits for the worker to begin waking the box: its
    // first pass is short, so a worker that has not begun by then counts as
    // one that could not be started.
    static constexpr std::chrono::milliseconds kWorkerStartLimit{5000};

    TBoxConnection() = default;
    TBoxConnection(const TBoxConnection&) = delete;
    TBoxConnection& operator=(const TBoxConnection&) = delete;

    // Opens port (such as "ttyUSB0") through the link, with delayMs between
    // the box's first prompt and the link's answer, and starts the worker.
    // Returns once the worker has begun to wake the box. On failure the
    // link is closed again (nothing holds the port) and nothing else changes.
    TConnectResult Start(const std::string& port, std::uint32_t delayMs);

    // The bootloader has answered the handshake (link state ready or busy).
    bool Answered() const;
    // Waits up to limit for Answered(); for callers without a timer.
    bool AwaitAnswer(std::chrono::milliseconds limit) const;
    // The link's state as its worker last set it (kept after Close).
    TLinkState LinkState() const;
    // A bootloader connection is open: answered, and neither finished nor
    // closed since.
    bool Connected() const;

    // Switches the line to the fastest speed of the link's table that port
    // and box take, not above maxBaud (a refused switch leaves the speed as
    // it was), then reads the bootloader's version, the box's identity and
    // its firmware, in this order. False at the first query that fails;
    // Identity() then holds what was read before it.
    bool ReadBox(std::uint32_t maxBaud);
    const TBoxIdentity& Identity() const { return FIdentity; }

    // Lets the box leave its bootloader when a connection is open (a parked
    // worker is resumed first; a box that does not answer is not reported),
    // then closes the link.
    void FinishAndClose();
    // Stops the worker and closes the port; nothing is sent.
    void Close();

    // Whether the port is open, and the name it was last opened with (empty
    // before the first Start that opened it).
    bool IsOpen() const { return FLink.IsOpen(); }
    const std::string& PortName() const { return FPort; }

    // The link itself, for the programming run's commands and block writes.
    TBootLoader& Link() { return FLink; }
    const TBootLoader& Link() const { return FLink; }

private:
    bool AwaitWorkerStart() const;
    bool AwaitNextState(std::uint64_t endMs) const;

    TBootLoader FLink;
    std::string FPort;
    TBoxIdentity FIdentity{};
};
