// The link's commands: those the worker sends for the owner through the
// command word (speed switch, queries, single commands, Finish), and those
// the owner sends itself while the worker is parked (direct commands and
// block writes).
#include "library/boot_loader.h"
#include "library/bootloader_replies.h"
#include "library/link_port.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr std::uint32_t kReplyMs = 500;       // wait for a reply through the worker
constexpr std::uint32_t kAnnounceMs = 500;    // 'J' / 'I' before a block
constexpr std::uint32_t kBlockReplyMs = 2000; // 'L' / 'N' after a block
constexpr std::uint32_t kSpeedSettleMs = 150; // after a speed switch
constexpr std::size_t kDirectMax = 255;       // reply bytes a direct command keeps
constexpr std::size_t kDirectChunk = 50;

} // namespace

// --- through the worker ----------------------------------------------------------

void TBootLoader::AwaitWorker() {
    std::unique_lock<std::mutex> lock(FParkMutex);
    FOwnerWake.wait_for(lock, std::chrono::milliseconds(1), [this] {
        return FCommand.load(std::memory_order_acquire) == lcNone ||
               FEnded.load(std::memory_order_acquire);
    });
}

bool TBootLoader::AwaitStateChange(std::uint32_t ms) const {
    return FStateWake.Wait(ms);
}

bool TBootLoader::SendThroughWorker(std::uint8_t command) {
    // Only a connected worker in its ready phase takes a command; a worker
    // that has ended, still wakes the device or stands parked would never
    // clear the command word, and the wait below would not end.
    const int state = FLinkState.load(std::memory_order_acquire);
    if (!FThread.joinable() || FEnded.load(std::memory_order_acquire) || FParked ||
        (state != lsReady && state != lsBusy)) {
        FResponse[0] = 0;
        return false;
    }
    FCommand.store(command, std::memory_order_release);
    FWake.Signal();
    TTimeoutCounter timeout(kReplyMs);
    for (;;) {
        int word = FCommand.load(std::memory_order_acquire);
        if (word == lcNone) {
            break;
        }
        if (FEnded.load(std::memory_order_acquire)) {
            // The worker ended before it took the command.
            FCommand.store(lcNone, std::memory_order_release);
            FResponse[0] = 0;
            return false;
        }
        if (word != lcAbort && timeout.Expired()) {
            // Ask the worker to drop the reply; never clear the word here, and
            // never overwrite the 0 of a reply that has just completed.
            if (FCommand.compare_exchange_strong(word, lcAbort, std::memory_order_acq_rel)) {
                FWake.Signal();
            }
        }
        AwaitWorker();
    }
    return FResponse[0] != 0;
}

bool TBootLoader::Command(std::uint8_t command) {
    return SendThroughWorker(command) && FResponse[0] == 'R';
}

bool TBootLoader::Query(std::uint8_t command) {
    char first[kResponseSize];
    char second[kResponseSize];
    if (!SendThroughWorker(command)) {
        return false;
    }
    std::memcpy(first, FResponse, kResponseSize);
    if (!SendThroughWorker(command)) {
        return false;
    }
    if (std::strcmp(FResponse, first) == 0) {
        return true;
    }
    std::memcpy(second, FResponse, kResponseSize);
    if (!SendThroughWorker(command)) {
        return false;
    }
    return std::strcmp(FResponse, second) == 0;
}

bool TBootLoader::SetSpeed(std::uint32_t maxBaud) {
    const std::uint32_t current = GetBaud();
    for (int attempt = 0; attempt < 2 * kSpeedCount; ++attempt) {
        const TSpeedEntry& row = FSpeeds[attempt / 2];
        if (row.supported == 0 || row.baud > maxBaud) {
            continue;
        }
        if (row.baud == current) {
            return true;
        }
        const auto letter = static_cast<std::uint8_t>(row.letter);
        if (!SendThroughWorker(letter) || !SpeedAccepted(FResponse, static_cast<char>(letter))) {
            continue;
        }
        if (!SendThroughWorker('R') || FResponse[0] != 'R') {
            continue;
        }
        Suspend();
        const bool switched = platform::SetSerialSpeed(FSerial.Handle(), row.baud);
        link_port::PurgeAll(FSerial);
        platform::SleepMs(kSpeedSettleMs);
        Resume();
        if (switched) {
            return true;
        }
    }
    return false;
}

bool TBootLoader::ReadBootloaderVersion(TBootloaderVersion* version) {
    *version = TBootloaderVersion{};
    if (!Query('B')) {
        return false;
    }
    return ParseBootloaderVersion(FResponse, version);
}

bool TBootLoader::ReadDeviceInfo(TDeviceInfo* info) {
    *info = TDeviceInfo{};
    return Query('C') && ParseDeviceInfo(FResponse, info);
}

bool TBootLoader::ReadFirmwareInfo(TFirmwareInfo* info) {
    *info = TFirmwareInfo{};
    if (!Query('D')) {
        return false;
    }
    ParseFirmwareName(FResponse, info);
    return Query('E') && ParseFirmwareValues(FResponse, info);
}

bool TBootLoader::Finish() {
    if (!Command('X') || !Command('Z') || !Command('Y')) {
        return false;
    }
    // The device has left its bootloader: the worker ends by itself. Wait
    // for it, so that nothing of it runs on once Finish has returned.
    StopWorker();
    return true;
}

// --- while the worker is parked ----------------------------------------------------

bool TBootLoader::DirectCommand(std::uint8_t command, std::uint32_t timeoutMs) {
    TTimeoutCounter timeout(timeoutMs);
    const std::uint32_t start = platform::TickCount();
    link_port::WriteByte(FSerial, command);
    std::size_t length = 0;
    while (!timeout.Expired()) {
        const std::size_t want = std::min(kDirectChunk, kDirectMax - length);
        const long got = platform::ReadSerial(FSerial.Handle(), FResponse + length, want);
        if (got <= 0) {
            // Only input or the time-out can end this wait (the worker is
            // parked), so it sleeps until one of them rather than waking
            // every millisecond: input still ends it at once.
            const std::uint32_t spent = platform::TickCount() - start;
            link_port::AwaitInput(FSerial, got, spent < timeoutMs ? timeoutMs - spent : 1);
            continue;
        }
        const std::size_t before = length;
        length += static_cast<std::size_t>(got);
        // The reply ends at its first line feed.
        if (const void* lf = std::memchr(FResponse + before, '\n', length - before)) {
            length = static_cast<std::size_t>(static_cast<const char*>(lf) - FResponse) + 1;
            FResponse[length] = 0;
            return FResponse[0] == 'R';
        }
        if (length >= kDirectMax) {
            break; // a reply longer than the buffer fails at once
        }
    }
    // Keep what arrived as a terminated text: it may be the device's error.
    FResponse[length] = 0;
    link_port::PurgeAll(FSerial);
    return false;
}

bool TBootLoader::WriteBlock(std::uint8_t command, const s_BL_Block* block) {
    const std::uint8_t announce = (command == 'L' || command == 'N') ? 'J' : 'I';
    if (!DirectCommand(announce, kAnnounceMs)) {
        return false;
    }
    // Each byte as two lowercase hexadecimal digits, high nibble first. The
    // characters go to the port in order in one call that may take up to
    // link_port::kWriteByteMs a byte, like as many single-byte writes, without
    // a system call for each.
    static constexpr char kHex[] = "0123456789abcdef";
    char text[2 * kBlockSize];
    const std::uint8_t* bytes = block->Bytes();
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    platform::WriteSerial(FSerial.Handle(), text, sizeof text,
                          link_port::kWriteByteMs * sizeof text);
    return DirectCommand(command, kBlockReplyMs);
}
