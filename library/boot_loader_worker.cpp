// The link's worker thread: it wakes the bootloader, completes the
// handshake, keeps the connection alive and runs the commands that the
// owner hands it through the command word, one phase at a time.
#include "library/boot_loader.h"
#include "library/link_port.h"

#include <chrono>

namespace {

using link_port::AwaitInput;
using link_port::OutputQueue;
using link_port::PurgeAll;
using link_port::PurgeInput;
using link_port::ReadByte;
using link_port::WriteByte;

// Ten bytes 0xFF to settle the line, then the letters the bootloader waits for.
constexpr std::uint8_t kWakeUp[30] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      'b',  'q',  'n',  'h',  't',  'e',  'x',  'k',  'c',  'r',
                                      'd',  'w',  'a',  'o',  'l',  'u',  'y',  'f',  'g',  'm'};

constexpr std::uint32_t kKeepAliveMs = 3000;
constexpr std::uint32_t kAfterHandshakeMs = 200; // the rest of the device's answer comes
constexpr std::uint32_t kOutQueueLimit = 100;
constexpr std::size_t kFilteredMax = 254; // reply characters the worker keeps

} // namespace

struct TBootLoader::TWorkerState {
    explicit TWorkerState(std::uint32_t delayMs) : delay(delayMs) {}

    // Since the first 'A' of a handshake, and since the last command or 'z'.
    TTimeoutCounter keepAlive{kKeepAliveMs};
    // From the device's first prompt until the link answers.
    TTimeoutCounter delay;
    std::size_t position = 0; // next byte of the wake-up sequence
    bool firstPrompt = true;
    std::size_t length = 0; // characters of the reply collected so far
    long read = 0;          // the result of the latest read
};

void TBootLoader::ThreadProc() {
    TWorkerState w(FDelay);
    TPhase phase = TPhase::WakeUp;
    while (FStop.load(std::memory_order_acquire) == 0) {
        switch (phase) {
        case TPhase::WakeUp:
            phase = WakeUpPass(w);
            break;
        case TPhase::Handshake:
            phase = HandshakePass(w);
            break;
        case TPhase::Ready:
            phase = ReadyPass(w);
            break;
        case TPhase::Reply:
            phase = ReplyPass(w);
            break;
        }
    }
    FResponse[0] = 0;
    FCommand.store(lcNone, std::memory_order_release);
    FEnded.store(true, std::memory_order_release);
    SignalOwner();
}

// The wake-up sequence goes out, held back while the output queue is full,
// until a '>' arrives after the delay; that prompt is answered with 'A'.
TBootLoader::TPhase TBootLoader::WakeUpPass(TWorkerState& w) {
    TPhase next = TPhase::WakeUp;
    if (OutputQueue(FSerial) < kOutQueueLimit) {
        WriteByte(FSerial, kWakeUp[w.position]);
        w.position = (w.position + 1) % sizeof kWakeUp;
    }
    std::uint8_t byte = 0;
    w.read = ReadByte(FSerial, &byte);
    const bool got = w.read == 1;
    if (got) {
        PurgeInput(FSerial);
        if (byte == '>') {
            if (w.firstPrompt) {
                w.delay.Start();
                w.firstPrompt = false;
            }
            if (w.delay.Expired()) {
                WriteByte(FSerial, 'A');
                FLinkState.store(lsHandshake, std::memory_order_release);
                w.keepAlive.Start();
                next = TPhase::Handshake;
            }
        }
    }
    if (FLinkState.load(std::memory_order_relaxed) == lsIdle) {
        FLinkState.store(lsWaking, std::memory_order_release);
    }
    if (!got) {
        AwaitInput(FSerial, w.read);
    }
    return next;
}

// 'A' was sent: '>' gets another 'A', 'E' gets 'z', 'R' completes the
// handshake. Without 'R' within 3000 ms of the first 'A' the device is woken
// again from the start of the sequence.
TBootLoader::TPhase TBootLoader::HandshakePass(TWorkerState& w) {
    if (w.keepAlive.Expired()) {
        w.position = 0;
        w.firstPrompt = true;
        return TPhase::WakeUp;
    }
    std::uint8_t byte = 0;
    if ((w.read = ReadByte(FSerial, &byte)) != 1) {
        AwaitInput(FSerial, w.read);
        return TPhase::Handshake;
    }
    if (byte == '>') {
        PurgeInput(FSerial);
        WriteByte(FSerial, 'A');
    } else if (byte == 'E') {
        PurgeInput(FSerial);
        WriteByte(FSerial, 'z');
    } else if (byte == 'R') {
        Nap(kAfterHandshakeMs);
        PurgeInput(FSerial); // the rest of the device's answer
        FLinkState.store(lsReady, std::memory_order_release);
        SignalOwner();
        return TPhase::Ready;
    }
    return TPhase::Handshake;
}

// Connected and idle: takes the command word (abort, park, a command byte),
// sends the keep-alive 'z' every 3000 ms and drops what arrives unasked
// (such as the '>' after a reply or a 'z').
TBootLoader::TPhase TBootLoader::ReadyPass(TWorkerState& w) {
    const int command = FCommand.load(std::memory_order_acquire);
    if (command == lcAbort) {
        FResponse[0] = 0;
        FCommand.store(lcNone, std::memory_order_release);
        SignalOwner();
    } else if (command == lcPark) {
        FLinkState.store(lsBusy, std::memory_order_release);
        Park();
        w.keepAlive.Start();
    } else if (command != lcNone) {
        PurgeAll(FSerial);
        WriteByte(FSerial, static_cast<std::uint8_t>(command));
        FLinkState.store(lsBusy, std::memory_order_release);
        w.length = 0;
        return TPhase::Reply;
    } else if (w.keepAlive.Expired()) {
        PurgeAll(FSerial);
        WriteByte(FSerial, 'z');
        w.keepAlive.Start();
    } else {
        std::uint8_t byte = 0;
        if ((w.read = ReadByte(FSerial, &byte)) != 1) {
            AwaitInput(FSerial, w.read);
        }
    }
    return TPhase::Ready;
}

// A command's reply: printable characters up to '\n' (254 at most) go to
// FResponse; CR, other control bytes, '>' and characters above 'z' are
// dropped. An abort from the owner drops the reply.
TBootLoader::TPhase TBootLoader::ReplyPass(TWorkerState& w) {
    if (FCommand.load(std::memory_order_acquire) == lcAbort) {
        FResponse[0] = 0;
        EndReply(w);
        return TPhase::Ready;
    }
    std::uint8_t byte = 0;
    if ((w.read = ReadByte(FSerial, &byte)) != 1) {
        AwaitInput(FSerial, w.read);
        return TPhase::Reply;
    }
    bool complete = false;
    if (byte >= 0x20 && byte <= 0x7A && byte != '>') {
        FResponse[w.length++] = static_cast<char>(byte);
        complete = w.length == kFilteredMax;
    } else if (byte == '\n') {
        FResponse[w.length++] = '\n';
        complete = true;
    }
    if (!complete) {
        return TPhase::Reply;
    }
    FResponse[w.length] = 0;
    EndReply(w);
    return TPhase::Ready;
}

void TBootLoader::EndReply(TWorkerState& w) {
    FLinkState.store(lsReady, std::memory_order_release);
    FCommand.store(lcNone, std::memory_order_release);
    SignalOwner();
    w.keepAlive.Start();
}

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
