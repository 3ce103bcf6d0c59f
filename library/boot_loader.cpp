#include "library/boot_loader.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {

// Ten bytes 0xFF to settle the line, then the letters the bootloader waits for.
constexpr std::uint8_t kWakeUp[30] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      'b',  'q',  'n',  'h',  't',  'e',  'x',  'k',  'c',  'r',
                                      'd',  'w',  'a',  'o',  'l',  'u',  'y',  'f',  'g',  'm'};

constexpr TSpeedEntry kSpeedTable[TBootLoader::kSpeedCount] = {
    {0, 230400, 'V'},
    {0, 115200, 'U'},
    {0, 57600, 'T'},
    {0, 9600, 'S'},
};

constexpr std::uint32_t kKeepAliveMs = 3000;
constexpr std::uint32_t kReplyMs = 500;       // wait for a reply through the worker
constexpr std::uint32_t kAnnounceMs = 500;    // 'J' / 'I' before a block
constexpr std::uint32_t kBlockReplyMs = 2000; // 'L' / 'N' after a block
constexpr std::uint32_t kWriteByteMs = 200;   // a write may take this long per byte
constexpr std::uint32_t kOutQueueLimit = 100;
constexpr std::size_t kFilteredMax = 254; // reply characters the worker keeps
constexpr std::size_t kDirectMax = 255;   // reply bytes a direct command keeps
constexpr std::size_t kDirectChunk = 50;

// --- the port, as the link uses it -----------------------------------------

// One byte if one has arrived: 1; nothing yet: 0; -1 when the port failed
// (it has gone away). A failed read counts as no byte.
long ReadByte(TSerialIO& port, std::uint8_t* byte) {
    return platform::ReadSerial(port.Handle(), byte, 1);
}

// One byte; a write may take up to 200 ms. Failures are not reported.
void WriteByte(TSerialIO& port, std::uint8_t byte) {
    platform::WriteSerial(port.Handle(), &byte, 1, kWriteByteMs);
}

void PurgeInput(TSerialIO& port) {
    platform::PurgeSerialInput(port.Handle());
}

void PurgeAll(TSerialIO& port) {
    platform::PurgeSerial(port.Handle());
}

std::uint32_t OutputQueue(TSerialIO& port) {
    platform::SerialQueues queues;
    platform::GetSerialQueues(port.Handle(), queues);
    return queues.output;
}

// After a read that brought nothing: waits up to waitMs for input. A port
// that has gone away (the read failed) would report input at once for ever,
// so then a millisecond is slept instead and a loop on it does not spin.
void AwaitInput(TSerialIO& port, long lastRead, std::uint32_t waitMs = 1) {
    if (lastRead < 0) {
        platform::SleepMs(1);
    } else {
        platform::WaitSerialInput(port.Handle(), waitMs);
    }
}

// --- reading numbers from replies ------------------------------------------

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
    }
    return v < base ? v : -1;
}

// Reads an unsigned number in base 10 or 16 the way the C library does
// (leading white space, an optional sign, for base 16 an optional "0x"),
// saturating at 2^32 - 1 instead of overflowing. p moves past the number;
// false when no digit came (p is then unchanged).
bool ScanNumber(const char*& p, int base, std::uint32_t* out) {
    const char* s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) {
        ++s;
    }
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2], 16) >= 0) {
        s += 2;
    }
    if (DigitValue(*s, base) < 0) {
        return false;
    }
    std::uint64_t value = 0;
    bool saturated = false;
    for (int d; (d = DigitValue(*s, base)) >= 0; ++s) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu) {
            saturated = true;
            value = 0xFFFFFFFFu;
        }
    }
    std::uint32_t v = static_cast<std::uint32_t>(value);
    if (negative && !saturated) {
        v = 0u - v;
    }
    *out = v;
    p = s;
    return true;
}

// Numbers separated by '.' as a scanf format "%u.%u..." reads them: stops at
// the first number or separator that does not match; the rest stay as they are.
void ScanDotted(const char* p, int base, std::uint32_t* const* fields, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != '.') {
                return;
            }
            ++p;
        }
        if (!ScanNumber(p, base, fields[i])) {
            return;
        }
    }
}

// The hexadecimal value after the first occurrence of tag after the reply's
// first character; 0 when the tag does not occur or no digit follows it.
std::uint32_t TaggedValue(const char* reply, char tag) {
    if (reply[0] == 0) {
        return 0;
    }
    const char* at = std::strchr(reply + 1, tag);
    std::uint32_t value = 0;
    if (at != nullptr) {
        const char* p = at + 1;
        ScanNumber(p, 16, &value);
    }
    return value;
}

} // namespace

TBootLoader::TBootLoader() {
    std::memcpy(FSpeeds, kSpeedTable, sizeof FSpeeds);
}

TBootLoader::~TBootLoader() {
    Close();
}

bool TBootLoader::Open(const char* port) {
    Close();
    if (!FSerial.Open(port, false)) {
        return false;
    }
    const int fd = FSerial.Handle();
    // 9600 baud, 8N1, no flow control, raw bytes; reads return at once.
    // The link keeps both modem lines off (opening the port raised them);
    // a pseudo-terminal has none, so the results are not looked at.
    platform::SetSerialLine(fd, 9600);
    platform::SetSerialDtr(fd, false);
    platform::SetSerialRts(fd, false);
    PurgeAll(FSerial);
    const std::uint32_t max = GetMaxBaud();
    for (TSpeedEntry& row : FSpeeds) {
        row.supported = 0;
        if (max == 0 || row.baud <= max) {
            row.supported = platform::SetSerialSpeed(fd, row.baud) ? 1 : 0;
        }
    }
    platform::SetSerialSpeed(fd, 9600);
    PurgeAll(FSerial);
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
    // Every step of the worker is bounded (a byte write at most 200 ms, a
    // wait at most 1 ms, the nap after the handshake ends early on a stop),
    // so this join returns promptly.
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

std::uint32_t TBootLoader::GetBaud() {
    if (!FSerial.IsOpen()) {
        return 0;
    }
    return platform::GetSerialSpeed(FSerial.Handle());
}

std::uint32_t TBootLoader::GetMaxBaud() {
    if (!FSerial.IsOpen()) {
        return 0;
    }
    return platform::MaxSerialSpeed(FSerial.Handle());
}

// --- the worker --------------------------------------------------------------

void TBootLoader::Park() {
    std::unique_lock<std::mutex> lock(FParkMutex);
    FAtPark = true;
    FOwnerWake.notify_all();
    FWorkerWake.wait(lock, [this] {
        return FStop.load(std::memory_order_acquire) != 0 ||
               FCommand.load(std::memory_order_acquire) != lcPark;
    });
    FAtPark = false;
}

void TBootLoader::Nap(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(FParkMutex);
    FWorkerWake.wait_for(lock, std::chrono::milliseconds(ms),
                         [this] { return FStop.load(std::memory_order_acquire) != 0; });
}

void TBootLoader::SignalOwner() {
    // Taking the lock orders this wake-up after the owner's check of the
    // command word, so that it cannot be lost.
    { std::lock_guard<std::mutex> lock(FParkMutex); }
    FOwnerWake.notify_all();
}

void TBootLoader::ThreadProc() {
    enum class Phase { WakeUp, Handshake, Ready, Reply };
    Phase phase = Phase::WakeUp;
    TTimeoutCounter keepAlive(kKeepAliveMs);
    TTimeoutCounter delay(FDelay);
    std::size_t position = 0;
    bool firstPrompt = true;
    std::size_t length = 0;
    std::uint8_t byte = 0;
    long read = 0; // the result of the latest read

    while (FStop.load(std::memory_order_acquire) == 0) {
        switch (phase) {
        case Phase::WakeUp: {
            if (OutputQueue(FSerial) < kOutQueueLimit) {
                WriteByte(FSerial, kWakeUp[position]);
                position = (position + 1) % sizeof kWakeUp;
            }
            read = ReadByte(FSerial, &byte);
            const bool got = read == 1;
            if (got) {
                PurgeInput(FSerial);
                if (byte == '>') {
                    if (firstPrompt) {
                        delay.Start();
                        firstPrompt = false;
                    }
                    if (delay.Expired()) {
                        WriteByte(FSerial, 'A');
                        FLinkState.store(lsHandshake, std::memory_order_release);
                        keepAlive.Start();
                        phase = Phase::Handshake;
                    }
                }
            }
            if (FLinkState.load(std::memory_order_relaxed) == lsIdle) {
                FLinkState.store(lsWaking, std::memory_order_release);
            }
            if (!got) {
                AwaitInput(FSerial, read);
            }
            break;
        }
        case Phase::Handshake: {
            if (keepAlive.Expired()) {
                // No 'R' within 3000 ms of the first 'A': wake the device again
                // from the start of the sequence.
                phase = Phase::WakeUp;
                position = 0;
                firstPrompt = true;
                break;
            }
            if ((read = ReadByte(FSerial, &byte)) != 1) {
                AwaitInput(FSerial, read);
                break;
            }
            if (byte == '>') {
                PurgeInput(FSerial);
                WriteByte(FSerial, 'A');
            } else if (byte == 'E') {
                PurgeInput(FSerial);
                WriteByte(FSerial, 'z');
            } else if (byte == 'R') {
                Nap(200);
                PurgeInput(FSerial); // the rest of the device's answer
                FLinkState.store(lsReady, std::memory_order_release);
                SignalOwner();
                phase = Phase::Ready;
            }
            break;
        }
        case Phase::Ready: {
            const int command = FCommand.load(std::memory_order_acquire);
            if (command == lcAbort) {
                FResponse[0] = 0;
                FCommand.store(lcNone, std::memory_order_release);
                SignalOwner();
            } else if (command == lcPark) {
                FLinkState.store(lsBusy, std::memory_order_release);
                Park();
                keepAlive.Start();
            } else if (command != lcNone) {
                PurgeAll(FSerial);
                WriteByte(FSerial, static_cast<std::uint8_t>(command));
                FLinkState.store(lsBusy, std::memory_order_release);
                length = 0;
                phase = Phase::Reply;
            } else if (keepAlive.Expired()) {
                PurgeAll(FSerial);
                WriteByte(FSerial, 'z');
                keepAlive.Start();
            } else if ((read = ReadByte(FSerial, &byte)) != 1) {
                // (A byte that came, such as the '>' after a reply or a 'z',
                // is dropped.)
                AwaitInput(FSerial, read);
            }
            break;
        }
        case Phase::Reply: {
            if (FCommand.load(std::memory_order_acquire) == lcAbort) {
                FResponse[0] = 0;
                FLinkState.store(lsReady, std::memory_order_release);
                FCommand.store(lcNone, std::memory_order_release);
                SignalOwner();
                keepAlive.Start();
                phase = Phase::Ready;
                break;
            }
            if ((read = ReadByte(FSerial, &byte)) != 1) {
                AwaitInput(FSerial, read);
                break;
            }
            bool complete = false;
            if (byte >= 0x20 && byte <= 0x7A && byte != '>') {
                FResponse[length++] = static_cast<char>(byte);
                complete = length == kFilteredMax;
            } else if (byte == '\n') {
                FResponse[length++] = '\n';
                complete = true;
            }
            if (complete) {
                FResponse[length] = 0;
                FLinkState.store(lsReady, std::memory_order_release);
                FCommand.store(lcNone, std::memory_order_release);
                SignalOwner();
                keepAlive.Start();
                phase = Phase::Ready;
            }
            break;
        }
        }
    }
    FResponse[0] = 0;
    FCommand.store(lcNone, std::memory_order_release);
    FEnded.store(true, std::memory_order_release);
    SignalOwner();
}

// --- commands ------------------------------------------------------------------

void TBootLoader::AwaitWorker() {
    std::unique_lock<std::mutex> lock(FParkMutex);
    FOwnerWake.wait_for(lock, std::chrono::milliseconds(1), [this] {
        return FCommand.load(std::memory_order_acquire) == lcNone ||
               FEnded.load(std::memory_order_acquire);
    });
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
            FCommand.compare_exchange_strong(word, lcAbort, std::memory_order_acq_rel);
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
        if (!SendThroughWorker(letter) || FResponse[0] != 'R' ||
            static_cast<std::uint8_t>(FResponse[1]) != letter) {
            continue;
        }
        if (!SendThroughWorker('R') || FResponse[0] != 'R') {
            continue;
        }
        Suspend();
        const bool switched = platform::SetSerialSpeed(FSerial.Handle(), row.baud);
        PurgeAll(FSerial);
        platform::SleepMs(150);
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
    if (std::strncmp(FResponse, "RTBL V", 6) == 0) {
        std::uint32_t* const fields[4] = {&version->number[0], &version->number[1],
                                          &version->number[2], &version->number[3]};
        ScanDotted(FResponse + 6, 10, fields, 4);
    }
    return version->number[0] != 0;
}

bool TBootLoader::ReadDeviceInfo(TDeviceInfo* info) {
    *info = TDeviceInfo{};
    if (!Query('C') || FResponse[0] != 'R') {
        return false;
    }
    info->M = TaggedValue(FResponse, 'M');
    info->H = TaggedValue(FResponse, 'H');
    info->F = TaggedValue(FResponse, 'F');
    info->V = TaggedValue(FResponse, 'V');
    info->D = TaggedValue(FResponse, 'D');
    info->C = TaggedValue(FResponse, 'C');
    info->I = TaggedValue(FResponse, 'I');
    info->N = TaggedValue(FResponse, 'N');
    info->T = TaggedValue(FResponse, 'T');
    return true;
}

bool TBootLoader::ReadFirmwareInfo(TFirmwareInfo* info) {
    *info = TFirmwareInfo{};
    if (!Query('D')) {
        return false;
    }
    if (FResponse[0] == 'R') {
        if (const char* end = std::strchr(FResponse, '\n')) {
            // A longer name is cut to what the record holds.
            std::size_t length = static_cast<std::size_t>(end - (FResponse + 1));
            if (length > TFirmwareInfo::kNameSize - 1) {
                length = TFirmwareInfo::kNameSize - 1;
            }
            std::memcpy(info->name, FResponse + 1, length);
            info->name[length] = 0;
        }
    }
    if (!Query('E') || FResponse[0] != 'R') {
        return false;
    }
    info->A = TaggedValue(FResponse, 'A');
    info->F = TaggedValue(FResponse, 'F');
    info->B = TaggedValue(FResponse, 'B');
    info->D = TaggedValue(FResponse, 'D');
    if (const char* v = std::strchr(FResponse + 1, 'V')) {
        std::uint32_t* const fields[3] = {&info->V1, &info->V2, &info->V3};
        ScanDotted(v + 1, 16, fields, 3);
    }
    return true;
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

bool TBootLoader::DirectCommand(std::uint8_t command, std::uint32_t timeoutMs) {
    TTimeoutCounter timeout(timeoutMs);
    const std::uint32_t start = platform::TickCount();
    WriteByte(FSerial, command);
    std::size_t length = 0;
    while (!timeout.Expired()) {
        const std::size_t want = std::min(kDirectChunk, kDirectMax - length);
        const long got = platform::ReadSerial(FSerial.Handle(), FResponse + length, want);
        if (got <= 0) {
            // Only input or the time-out can end this wait (the worker is
            // parked), so it sleeps until one of them rather than waking
            // every millisecond: input still ends it at once.
            const std::uint32_t spent = platform::TickCount() - start;
            AwaitInput(FSerial, got, spent < timeoutMs ? timeoutMs - spent : 1);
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
    PurgeAll(FSerial);
    return false;
}

bool TBootLoader::WriteBlock(std::uint8_t command, const s_BL_Block* block) {
    const std::uint8_t announce = (command == 'L' || command == 'N') ? 'J' : 'I';
    if (!DirectCommand(announce, kAnnounceMs)) {
        return false;
    }
    // Each byte as two lowercase hexadecimal digits, high nibble first. The
    // characters go to the port in order in one call that may take up to
    // 200 ms a byte, like 528 single-byte writes, without 528 system calls.
    static constexpr char kHex[] = "0123456789abcdef";
    char text[2 * kBlockSize];
    const std::uint8_t* bytes = block->Bytes();
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    platform::WriteSerial(FSerial.Handle(), text, sizeof text, kWriteByteMs * sizeof text);
    return DirectCommand(command, kBlockReplyMs);
}
