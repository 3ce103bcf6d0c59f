// TLineMessageReader: listens on a serial port to the report lines that a
// switched-on ZOR box sends by itself at kBaud, and keeps the newest text
// of each of six kinds in its slot. ZOR only listens: it never sends a
// byte, and it opens the port with DTR and RTS off.
//
// A reader thread polls the port every kPollMs and reads only once
// kReadThreshold bytes have gathered (at most kMaxRead at a time); a
// remainder below kReadThreshold that no more data follows within kPurgeMs
// is thrown away. Lines are cut and checked by TLineScanner; an accepted
// line "?<tag><payload>" whose tag is one of the six and whose text (tag
// and payload) fits its slot replaces the slot's text and sets the
// new-message flag, both under the reader's lock. Lines of other tags,
// lines that do not fit and lines that fail the checks are ignored.
//
// Port errors count as the serial layer reports them (ClearSerialErrors):
// a failed queue query or a hung-up line (adapter pulled out), and framing,
// parity, overrun and break counts where the driver keeps them. An error
// while fewer than kReadThreshold bytes wait purges the input, as kPurgeMs
// without data do.
//
// Use from one owner thread: Open, StartThread, TakeNewMessage on a timer,
// then Close; the slots' texts are final once Close (or StopThread) has
// returned.
#pragma once

#include "library/serial_io.h"
#include "platform/wake_event.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// The six kinds of report line ZOR keeps, in slot order.
enum TMessageKind : int { mkT = 0, mkM, mkA, mkN, mkC, mkS, kMessageKinds };

class TLineMessageReader {
public:
    static constexpr std::uint32_t kBaud = 57600;
    // Fewer queued bytes are not read.
    static constexpr std::uint32_t kReadThreshold = 256;
    // The most bytes one read takes.
    static constexpr std::size_t kMaxRead = 4096;
    // The thread's pause between two looks at the port.
    static constexpr std::uint32_t kPollMs = 20;
    // How long a remainder below kReadThreshold may wait for more data.
    static constexpr std::uint32_t kPurgeMs = 500;
    // Slot sizes with the terminating NUL, in slot order.
    static constexpr std::size_t kSlotSize[kMessageKinds] = {48, 92, 44, 72, 256, 256};

    // The tag letter of a kind, and the kind of a tag (-1 for none).
    static char Tag(TMessageKind kind);
    static int KindOfTag(char tag);

    TLineMessageReader() = default;
    ~TLineMessageReader();
    TLineMessageReader(const TLineMessageReader&) = delete;
    TLineMessageReader& operator=(const TLineMessageReader&) = delete;

    // Stops a running thread, opens the port (such as ttyUSB0) with both
    // modem lines off, sets kBaud 8N1 without flow control, every byte
    // passed through, reads returning at once; takes the port's error state,
    // purges both directions and empties the slots and the flag. False when
    // the port does not open (also for a name longer than 10 characters).
    bool Open(const char* port);
    // True at once when the thread runs; otherwise starts it (false when it
    // cannot be made).
    bool StartThread();
    // Makes the thread end and waits for it: the thread is woken from its
    // pause, so this takes no longer than one pass.
    void StopThread();
    // StopThread, then hands the port back with the settings it had.
    void Close();

    // Clears the new-message flag under the lock; true when it was set.
    // allFilled tells whether all six slots hold text.
    bool TakeNewMessage(bool* allFilled);
    // A slot's text (the tag letter and the payload); "" while empty. Taken
    // under the lock, so it may be asked while the thread runs.
    std::string Slot(TMessageKind kind) const;

    bool IsOpen() const { return FSerial.IsOpen(); }
    bool ThreadRunning() const { return FThread.joinable(); }
    // The port name given to Open; "" while closed.
    std::string PortName() const { return FSerial.PortName(); }

private:
    void ThreadProc();
    // An accepted line's text before its '*'.
    void OnLine(const char* line, std::size_t length);
    char* SlotData(int kind);
    const char* SlotData(int kind) const;

    TSerialIO FSerial;
    std::thread FThread;
    mutable std::mutex FLock; // guards the slots and FNewMessage
    char FSlotT[kSlotSize[mkT]] = {};
    char FSlotM[kSlotSize[mkM]] = {};
    char FSlotA[kSlotSize[mkA]] = {};
    char FSlotN[kSlotSize[mkN]] = {};
    char FSlotC[kSlotSize[mkC]] = {};
    char FSlotS[kSlotSize[mkS]] = {};
    bool FNewMessage = false;
    std::atomic<std::uint8_t> FStop{0};
    platform::WakeEvent FWake;                // ends the thread's pause when FStop is set
    platform::SerialErrorCounts FErrorCounts; // the thread's while it runs
};
