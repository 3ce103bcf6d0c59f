// The link's life: opening the port, starting, parking and stopping the
// worker. The worker's loop is in boot_loader_worker.cpp, the commands in
// boot_loader_commands.cpp.
#include "library/boot_loader.h"

#include "library/link_port.h"

#include <chrono>
#include <cstring>
#include <system_error>

namespace {

constexpr TSpeedEntry kSpeedTable[TBootLoader::kSpeedCount] = {
    {0, 230400, 'V'},
    {0, 115200, 'U'},
    {0, 57600, 'T'},
    {0, 9600, 'S'},
};

} // namespace

TBootLoader::TBootLoader() {
    std::memcpy(FSpeeds, kSpeedTable, sizeof FSpeeds);
}

TBootLoader::~TBootLoader() {
    Close();
}

bool TBootLoader::Open(const char* port) {
    Close();
    // The bootloader connection keeps both modem lines off.
    if (!FSerial.Open(port, TModemLines{false, false})) {
        return false;
    }
    const int fd = FSerial.Handle();
    // 9600 baud, 8N1, no flow control, raw bytes; reads return at once.
    platform::SetSerialLine(fd, 9600);
    link_port::PurgeAll(FSerial);
    const std::uint32_t max = GetMaxBaud();
    for (TSpeedEntry& row : FSpeeds) {
        row.supported = 0;
        if (max == 0 || row.baud <= max) {
            row.supported = platform::SetSerialSpeed(fd, row.baud) ? 1 : 0;
        }
    }
    platform::SetSerialSpeed(fd, 9600);
    link_port::PurgeAll(FSerial);
    return true;
}

bool TBootLoader::StartThread() {
    if (FThread.joinable()) {
        return true;
    }
    FLinkState.store(lsIdle, std::memory_order_release);
    FCommand.store(lcNone, std::memory_order_release);
    FStop.store(0, std::memory_order_release);
    FEnded.store(false, std::memory_order_release);
    FAtPark = false;
    try {
        FThread = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TBootLoader::StopWorker() {
    if (!FThread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(FParkMutex);
        FStop.store(1, std::memory_order_release);
    }
    FWorkerWake.notify_all();
    FWake.Signal();
    // Every step of the worker is bounded (a byte write at most
    // link_port::kWriteByteMs, a wait for input ends on the wake-up call, the
    // nap after the handshake ends early on a stop), so this join returns
    // promptly.
    FThread.join();
    FParked = false;
}

void TBootLoader::Close() {
    StopWorker();
    FSerial.Close();
}

void TBootLoader::Suspend() {
    if (FParked) {
        return;
    }
    FCommand.store(lcPark, std::memory_order_release);
    FWake.Signal();
    // Wait until the worker stands at its park point, so that it is certain
    // to leave the port alone. It parks only from its ready phase; a link
    // that is not connected has no worker there to wait for.
    std::unique_lock<std::mutex> lock(FParkMutex);
    while (!FAtPark && FThread.joinable() && !FEnded.load(std::memory_order_acquire)) {
        const int state = FLinkState.load(std::memory_order_acquire);
        if (state != lsReady && state != lsBusy) {
            break;
        }
        FOwnerWake.wait_for(lock, std::chrono::milliseconds(1));
    }
    FParked = true;
}

void TBootLoader::Resume() {
    if (!FParked) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(FParkMutex);
        FCommand.store(lcNone, std::memory_order_release);
    }
    FWorkerWake.notify_all();
    FParked = false;
}

std::uint32_t TBootLoader::GetBaud() const {
    if (!FSerial.IsOpen()) {
        return 0;
    }
    return platform::GetSerialSpeed(FSerial.Handle());
}

std::uint32_t TBootLoader::GetMaxBaud() const {
    if (!FSerial.IsOpen()) {
        return 0;
    }
    return platform::MaxSerialSpeed(FSerial.Handle());
}
