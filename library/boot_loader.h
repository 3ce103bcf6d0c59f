// The bootloader link: TORVIK's connection to the serial bootloader of a box.
//
// The link owns the serial port and runs one worker thread per connection.
// The worker wakes the bootloader with a fixed byte sequence, answers its '>'
// prompt with 'A' until it replies 'R', sends the keep-alive 'z' after
// kKeepAliveMs (3000 ms, boot_loader_worker.cpp) without a command, and sends
// one-byte commands that the owner's thread hands it through the command
// word, collecting each reply line.
// While the owner drives the port itself (speed switch, block writes) the
// worker waits at a park point.
//
// The owner calls, in this order: Open, set FDelay, StartThread, wait until
// FLinkState is above lsHandshake, commands through the worker one at a time
// (SetSpeed, the queries, Command), Suspend / WriteBlock... / Resume,
// Finish, Close. A command through the worker is given only while the link
// is lsReady or lsBusy, not parked, and no other command is pending;
// WriteBlock and DirectCommand only while parked.
#pragma once

#include "library/blocks.h"
#include "library/device_info.h"
#include "library/serial_io.h"
#include "library/timeout_counter.h"
#include "platform/wake_event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

enum TLinkState : int {
    lsIdle = 0,      // the worker is not started or has not finished its first pass
    lsWaking = 1,    // the worker sends the wake-up sequence
    lsHandshake = 2, // 'A' sent, waiting for 'R' (also while waking again after a failure)
    lsReady = 3,     // connected, the worker is idle
    lsBusy = 4,      // a reply is being collected, or the worker parks
};

struct TSpeedEntry {
    std::uint32_t supported; // 0 or 1, set by Open
    std::uint32_t baud;
    std::uint32_t letter; // the device's speed command
};

class TBootLoader {
public:
    static constexpr int kSpeedCount = 4;
    static constexpr std::size_t kResponseSize = 256;

    TBootLoader();
    ~TBootLoader();
    TBootLoader(const TBootLoader&) = delete;
    TBootLoader& operator=(const TBootLoader&) = delete;

    // Stops a worker, opens the port (such as "ttyUSB0") with DTR and RTS
    // off, at 9600 baud 8N1 without flow control, and finds out which speeds
    // of the table it takes.
    bool Open(const char* port);
    // Starts the worker unless one runs; false when no thread could be made.
    bool StartThread();
    // Stops the worker (it always ends within its bounded steps) and closes
    // the port. FLinkState keeps its last value.
    void Close();
    // Parks the worker while the owner drives the port; Resume ends the park.
    void Suspend();
    void Resume();
    // The port's current speed, 0 when it cannot be read.
    std::uint32_t GetBaud() const;
    // The adapter's highest speed, 0 for no limit.
    std::uint32_t GetMaxBaud() const;
    // Whether the port is open: from Open until Close.
    bool IsOpen() const { return FSerial.IsOpen(); }
    // The name the port was opened with (such as "ttyUSB0"); "" while closed.
    std::string PortName() const { return FSerial.PortName(); }

    // Switches port and device to the fastest shared speed not above maxBaud.
    bool SetSpeed(std::uint32_t maxBaud);
    // Sends command until two successive replies are equal (two or three sends).
    bool Query(std::uint8_t command);
    bool ReadBootloaderVersion(TBootloaderVersion* version);
    bool ReadDeviceInfo(TDeviceInfo* info);
    bool ReadFirmwareInfo(TFirmwareInfo* info);
    // One command through the worker; true when the reply begins with 'R'.
    bool Command(std::uint8_t command);
    // 'X', 'Z', 'Y': the device leaves its bootloader; the worker ends.
    bool Finish();
    // Parked only: writes command and waits up to timeoutMs for its reply line.
    bool DirectCommand(std::uint8_t command, std::uint32_t timeoutMs);
    // Parked only: 'J' (or 'I'), the block as 528 lowercase hexadecimal
    // characters, then command ('L' firmware, 'N' data).
    bool WriteBlock(std::uint8_t command, const s_BL_Block* block);
    // Owner: waits up to ms for the worker to change FLinkState or to end.
    // True when woken; the owner looks at the state again either way.
    bool AwaitStateChange(std::uint32_t ms) const;

    // What the owner sets and reads. FDelay: set before StartThread. The
    // others are the worker's to write; the owner only reads them.
    std::uint32_t FDelay = 0; // ms between the device's first prompt and the answer
    std::atomic<int> FLinkState{lsIdle};
    // The last reply line, NUL-terminated; empty when no complete reply came
    // in time. The worker writes it while it runs a command and hands it
    // over with its release store of 0 into the command word; the commands
    // read it after seeing 0, or write it while the worker parks. The owner
    // reads it after a command has returned.
    char FResponse[kResponseSize] = {};
    // Set by Finish and Close: the worker is asked to end.
    std::atomic<std::uint8_t> FStop{0};

private:
    // Values of the command word besides a command byte (3 to 255).
    enum : int {
        lcNone = 0,  // nothing pending
        lcAbort = 1, // the owner's wait ran out: drop the reply
        lcPark = 2,  // the worker parks until the word changes
    };
    enum class TPhase { WakeUp, Handshake, Ready, Reply };
    struct TWorkerState; // the worker's own variables (boot_loader_worker.cpp)

    // Worker: the loop, and one pass of each phase; each returns the phase
    // of the next pass.
    void ThreadProc();
    TPhase WakeUpPass(TWorkerState& w);
    TPhase HandshakePass(TWorkerState& w);
    TPhase ReadyPass(TWorkerState& w);
    TPhase ReplyPass(TWorkerState& w);
    // Worker: the reply line is complete, or dropped; the command word is
    // handed back to the owner.
    void EndReply(TWorkerState& w);
    // Worker: the park point. Returns when the park ends or FStop is set.
    void Park();
    // Worker: sleeps ms unless FStop comes first.
    void Nap(std::uint32_t ms);
    void SignalOwner();
    // Worker: stores a new link state and wakes an owner waiting for it.
    void SetLinkState(int state);

    // Owner.
    bool SendThroughWorker(std::uint8_t command);
    void StopWorker();
    // Waits up to 1 ms for the worker to change the command word or to reach
    // the park point.
    void AwaitWorker();

    TSerialIO FSerial;
    bool FParked = false; // the owner holds the worker at its park point
    TSpeedEntry FSpeeds[kSpeedCount];
    std::atomic<int> FCommand{lcNone};

    std::thread FThread;
    std::mutex FParkMutex;
    std::condition_variable FWorkerWake; // the owner changed the command word or set FStop
    std::condition_variable FOwnerWake;  // the worker changed the command word or parked
    // Ends the worker's waits for input when the owner changed the command
    // word or set FStop, so that the worker can wait long and still answer
    // at once.
    platform::WakeEvent FWake;
    // Signalled by the worker at each change of FLinkState and when it
    // ends; an owner waiting for the state drains it (the waiting is no
    // change of the link, hence mutable).
    mutable platform::WakeEvent FStateWake;
    bool FAtPark = false;            // guarded by FParkMutex
    std::atomic<bool> FEnded{false}; // the worker has left its loop
};
