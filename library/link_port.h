// The port as the bootloader link uses it: single bytes that never block,
// the two purges and the output queue. Shared by the link's worker and its
// commands; not for other users (TSerialIO and platform/serial.h are).
#pragma once

#include "library/serial_io.h"
#include "platform/clock.h"
#include "platform/serial.h"

#include <cstdint>

namespace link_port {

// A write may take this long per byte.
inline constexpr std::uint32_t kWriteByteMs = 200;

// One byte if one has arrived: 1; nothing yet: 0; -1 when the port failed
// (it has gone away). A failed read counts as no byte.
inline long ReadByte(const TSerialIO& port, std::uint8_t* byte) {
    return platform::ReadSerial(port.Handle(), byte, 1);
}

// One byte; a write may take up to kWriteByteMs. Failures are not reported.
inline void WriteByte(const TSerialIO& port, std::uint8_t byte) {
    platform::WriteSerial(port.Handle(), &byte, 1, kWriteByteMs);
}

// Bytes in one write, each with the same allowance of kWriteByteMs.
inline void WriteBytes(const TSerialIO& port, const std::uint8_t* bytes, std::uint32_t count) {
    platform::WriteSerial(port.Handle(), bytes, count, kWriteByteMs * count);
}

inline void PurgeInput(const TSerialIO& port) {
    platform::PurgeSerialInput(port.Handle());
}

inline void PurgeAll(const TSerialIO& port) {
    platform::PurgeSerial(port.Handle());
}

inline std::uint32_t OutputQueue(const TSerialIO& port) {
    platform::SerialQueues queues;
    platform::GetSerialQueues(port.Handle(), queues);
    return queues.output;
}

// After a read that brought nothing: waits up to waitMs for input, or until
// wakeFd (the owner's wake-up call) becomes readable. A port that has gone
// away (the read failed) would report input at once for ever, so then a
// millisecond is slept instead and a loop on it does not spin.
inline void AwaitInput(const TSerialIO& port, long lastRead, std::uint32_t waitMs = 1,
                       int wakeFd = -1) {
    if (lastRead < 0) {
        platform::SleepMs(1);
    } else {
        platform::WaitSerialInput(port.Handle(), waitMs, wakeFd);
    }
}

} // namespace link_port
