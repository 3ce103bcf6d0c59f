// The link's worker thread: it wakes the bootloader, completes the
// handshake, keeps the connection alive and runs the commands that the
// owner hands it through the command word, one phase at a time.
#include "library/boot_loader.h"
#include "library/link_port.h"

#include <algorithm>
#include <chrono>

namespace {

using link_port::AwaitInput;
using link_port::OutputQueue;
using link_port::PurgeAll;
using link_port::PurgeInput;
using link_port::ReadByte;
using link_port::WriteByte;
using link_port::WriteBytes;

// Ten bytes 0xFF to settle the line, then the letters the bootloader waits for.
constexpr std::uint8_t kWakeUp[30] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      'b',  'q',  'n',  'h',  't',  'e',  'x',  'k',  'c',  'r',
                                      'd',  'w',  'a',  'o',  'l',  'u',  'y',  'f',  'g',  'm'};

constexpr std::uint32_t kKeepAliveMs = 3000;
// Longest wait for input in one pass. The owner's wake-up call ends a wait
// at once, so these only bound how late the worker notices its own
// time-outs (the keep-alive, the handshake) and how often an idle link wakes.
constexpr std::uint32_t kWakeUpWaitMs = 25; // the wake-up letters go out on this beat
constexpr std::uint32_t kIdleWaitMs = 50;
// The wake-up sequence goes out at one byte a millisecond (the line takes
// 0.96 at 9600 baud, so the output queue's limit holds it back), in bursts
// of at most this many bytes.
constexpr std::uint32_t kWakeUpBurst = kWakeUpWaitMs;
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
    bool wakeUpSent = false;  // a byte of the sequence went out at lastWakeUpTick
    std::uint32_t lastWakeUpTick = 0;
    bool firstPrompt = true;
    std::size_t length = 0; // characters of the reply collected so far
    long read = 0;          // the result of the latest read
};

void TBootLoader::ThreadProc() {
    TWorkerState w(FDelay);
    TPhase phase = TPhase::WakeUp;
    while (FStop.load(std::memory_order_acquire) == 0) {
        // Before the command word is looked at: a wake-up call that comes
        // after this still ends the pass's wait.
        FWake.Drain();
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
    FStateWake.Signal();
}

void TBootLoader::SetLinkState(int state) {
    FLinkState.store(state, std::memory_order_release);
    FStateWake.Signal();
}

// The wake-up sequence goes out, held back while the output queue is full,
// until a '>' arrives after the delay; that prompt is answered with 'A'.
TBootLoader::TPhase TBootLoader::WakeUpPass(TWorkerState& w) {
    TPhase next = TPhase::WakeUp;
    const std::uint32_t now = platform::TickCount();
    const std::uint32_t due = w.wakeUpSent ? std::min(now - w.lastWakeUpTick, kWakeUpBurst) : 1;
    const std::uint32_t queued = due > 0 ? OutputQueue(FSerial) : kOutQueueLimit;
    if (queued < kOutQueueLimit) {
        std::uint8_t burst[kWakeUpBurst];
        const std::uint32_t count = std::min(due, kOutQueueLimit - queued);
        for (std::uint32_t i = 0; i < count; ++i) {
            burst[i] = kWakeUp[w.position];
            w.position = (w.position + 1) % sizeof kWakeUp;
        }
        WriteBytes(FSerial, burst, count);
        w.wakeUpSent = true;
        w.lastWakeUpTick = now;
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
                SetLinkState(lsHandshake);
                w.keepAlive.Start();
                next = TPhase::Handshake;
            }
        }
    }
    if (FLinkState.load(std::memory_order_relaxed) == lsIdle) {
        SetLinkState(lsWaking);
    }
    if (!got) {
        AwaitInput(FSerial, w.read, kWakeUpWaitMs, FWake.Fd());
    }
    return next;
}

// 'A' was sent: '>' gets another 'A', 'E' gets 'z', 'R' completes the
// handshake. Without 'R' within kKeepAliveMs of the first 'A' the device is
// woken again from the start of the sequence.
TBootLoader::TPhase TBootLoader::HandshakePass(TWorkerState& w) {
    if (w.keepAlive.Expired()) {
        w.position = 0;
        w.firstPrompt = true;
        return TPhase::WakeUp;
    }
    std::uint8_t byte = 0;
    if ((w.read = ReadByte(FSerial, &byte)) != 1) {
        AwaitInput(FSerial, w.read, kWakeUpWaitMs, FWake.Fd());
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
        SetLinkState(lsReady);
        SignalOwner();
        return TPhase::Ready;
    }
    return TPhase::Handshake;
}

// Connected and idle: takes the command word (abort, park, a command byte),
// sends the keep-alive 'z' every kKeepAliveMs and drops what arrives unasked
// (such as the '>' after a reply or a 'z').
TBootLoader::TPhase TBootLoader::ReadyPass(TWorkerState& w) {
    const int command = FCommand.load(std::memory_order_acquire);
    if (command == lcAbort) {
        FResponse[0] = 0;
        FCommand.store(lcNone, std::memory_order_release);
        SignalOwner();
    } else if (command == lcPark) {
        SetLinkState(lsBusy);
        Park();
        w.keepAlive.Start();
    } else if (command != lcNone) {
        PurgeAll(FSerial);
        WriteByte(FSerial, static_cast<std::uint8_t>(command));
        SetLinkState(lsBusy);
        w.length = 0;
        return TPhase::Reply;
    } else if (w.keepAlive.Expired()) {
        PurgeAll(FSerial);
        WriteByte(FSerial, 'z');
        w.keepAlive.Start();
    } else {
        std::uint8_t byte = 0;
        if ((w.read = ReadByte(FSerial, &byte)) != 1) {
            AwaitInput(FSerial, w.read, kIdleWaitMs, FWake.Fd());
        }
    }
    return TPhase::Ready;
}

// A command's reply: printable characters up to '\n' (kFilteredMax at most)
// go to FResponse; CR, other control bytes, '>' and characters above 'z' are
// dropped. An abort from the owner drops the reply.
TBootLoader::TPhase TBootLoader::ReplyPass(TWorkerState& w) {
    if (FCommand.load(std::memory_order_acquire) == lcAbort) {
        FResponse[0] = 0;
        EndReply(w);
        return TPhase::Ready;
    }
    std::uint8_t byte = 0;
    if ((w.read = ReadByte(FSerial, &byte)) != 1) {
        AwaitInput(FSerial, w.read, kIdleWaitMs, FWake.Fd());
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
    SetLinkState(lsReady);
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
