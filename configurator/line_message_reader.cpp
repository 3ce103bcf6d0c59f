/*
 * Reads the box's report lines off a serial port on a thread of its own. Open prepares the port
 * and empties the slots, and StartThread runs ThreadProc, which reads queued bytes in chunks and
 * passes them through a TLineScanner to OnLine. OnLine stores changed texts in the slots under
 * FLock, for TakeNewMessage and Slot on the owner thread. Open and Close both stop the thread
 * before they touch the port.
 */
#include "configurator/line_message_reader.h"

#include "configurator/line_scanner.h"
#include "library/timeout_counter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kTags[kMessageKinds + 1] = "TMANCS";

} // namespace

char TLineMessageReader::Tag(TMessageKind kind) {
    return kind >= 0 && kind < kMessageKinds ? kTags[kind] : 0;
}

int TLineMessageReader::KindOfTag(char tag) {
    // A NUL tag is refused first, because strchr would find kTags' terminator and give
    // kMessageKinds. For example, 'A' is found at offset 2, so it is mkA.
    const char* at = tag != 0 ? std::strchr(kTags, tag) : nullptr;
    return at != nullptr ? static_cast<int>(at - kTags) : -1;
}

TLineMessageReader::~TLineMessageReader() {
    Close();
}

char* TLineMessageReader::SlotData(int kind) {
    // Forwards to the const overload so the kind-to-slot switch exists only once; any kind outside
    // 0..4 lands on FSlotS.
    return const_cast<char*>(static_cast<const TLineMessageReader*>(this)->SlotData(kind));
}

const char* TLineMessageReader::SlotData(int kind) const {
    switch (kind) {
    case mkT:
        return FSlotT;
    case mkM:
        return FSlotM;
    case mkA:
        return FSlotA;
    case mkN:
        return FSlotN;
    case mkC:
        return FSlotC;
    default:
        return FSlotS;
    }
}

bool TLineMessageReader::Open(const char* port) {
    StopThread();
    if (!FSerial.Open(port, TModemLines{false, false})) {
        return false;
    }
    const int fd = FSerial.Handle();
    platform::SetSerialLine(fd, kBaud);
    FErrorCounts = platform::SerialErrorCounts{};
    platform::SerialQueues queues;
    // The error state is taken as it stands on opening, and then both directions are purged, so
    // bytes queued before Open are never scanned.
    platform::ClearSerialErrors(fd, FErrorCounts, queues);
    platform::PurgeSerial(fd);
    std::lock_guard<std::mutex> lock(FLock);
    for (int kind = 0; kind < kMessageKinds; ++kind) {
        SlotData(kind)[0] = 0;
    }
    FNewMessage = false;
    return true;
}

bool TLineMessageReader::StartThread() {
    if (FThread.joinable()) {
        return true;
    }
    // Cleared before the thread exists, so a stop left by an earlier StopThread does not end the
    // new thread at once.
    FStop.store(0, std::memory_order_release);
    FWake.Drain();
    try {
        FThread = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TLineMessageReader::StopThread() {
    if (!FThread.joinable()) {
        return;
    }
    FStop.store(1, std::memory_order_release);
    FWake.Signal();
    FThread.join();
}

void TLineMessageReader::Close() {
    StopThread();
    FSerial.Close();
}

bool TLineMessageReader::TakeNewMessage(bool* allFilled) {
    std::lock_guard<std::mutex> lock(FLock);
    // Reading and clearing in one locked step means a message stored between the two cannot be
    // lost.
    const bool fresh = FNewMessage;
    FNewMessage = false;
    bool all = true;
    for (int kind = 0; kind < kMessageKinds; ++kind) {
        all = all && SlotData(kind)[0] != 0;
    }
    *allFilled = all;
    return fresh;
}

std::string TLineMessageReader::Slot(TMessageKind kind) const {
    if (kind < 0 || kind >= kMessageKinds) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(FLock);
    return std::string(SlotData(kind));
}

void TLineMessageReader::OnLine(const char* line, std::size_t length) {
    if (length < 2 || line[0] != '?') {
        return;
    }
    const int kind = KindOfTag(line[1]);
    if (kind < 0) {
        return;
    }
    const char* text = line + 1;
    const std::size_t textLength = length - 1;
    // The text keeps one byte for the NUL. For mkT (slot 48) that allows at most 47 characters, so
    // "?T" plus 46 payload characters is the longest line kept.
    if (textLength > kSlotSize[kind] - 1) {
        return;
    }
    // Only this thread writes the slots while it runs, so it may look at
    // them without the lock.
    char* slot = SlotData(kind);
    // An unchanged text sets no flag, so TakeNewMessage reports only real changes.
    if (std::strlen(slot) == textLength && std::memcmp(slot, text, textLength) == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(FLock);
    std::memcpy(slot, text, textLength);
    slot[textLength] = 0;
    FNewMessage = true;
}

void TLineMessageReader::ThreadProc() {
    const int fd = FSerial.Handle();
    TTimeoutCounter timeout(kPurgeMs);
    TLineScanner scanner;
    std::uint8_t chunk[kMaxRead];
    while (FStop.load(std::memory_order_acquire) == 0) {
        platform::SerialQueues queues;
        const std::uint32_t errors = platform::ClearSerialErrors(fd, FErrorCounts, queues);
        // Below the threshold nothing is read. The remainder is purged after an error, or once
        // kPurgeMs have passed since the last scanned chunk or purge.
        if (queues.input < kReadThreshold) {
            if (errors != 0 || timeout.Expired()) {
                platform::PurgeSerialInput(fd);
                timeout.Start();
            }
            FWake.Wait(kPollMs);
            continue;
        }
        const std::size_t want = std::min<std::size_t>(queues.input, kMaxRead);
        const long got = platform::ReadSerial(fd, chunk, want);
        if (got < 0 || static_cast<std::size_t>(got) < want) {
            continue;
        }
        scanner.Scan(chunk, want,
                     [this](const char* line, std::size_t length) { OnLine(line, length); });
        // Restarting the timeout here makes kPurgeMs count from the last scanned chunk.
        timeout.Start();
    }
}
