// Serial ports. A port is named by a bare, short name (ttyUSB0,
// ttyS0, ttyACM0) that lives in the device folder: /dev, unless the
// environment variable ZOR_DEV_DIR names another folder (tests point it at a
// folder of symbolic links to pseudo-terminals).
//
// A port is a descriptor (an int, -1 for none) opened by OpenSerialPort for
// exclusive use. Reads never block; writes wait at most a given time.
// Everything here reports failure through its result and leaves errno set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The longest port name: ttyUSB0 and its kind fit, paths do not.
inline constexpr std::size_t kMaxPortNameLength = 10;

// The device folder: the folder a test set (SetDeviceFolderForTests in
// device_folder.h), else $ZOR_DEV_DIR when it is set and not empty, else
// "/dev"; without a trailing "/". Read at every call.
std::string DeviceFolder();

// True for a name that may name a port: 1 to kMaxPortNameLength characters,
// no "/", not "." or "..".
bool IsValidPortName(const std::string& name);

// The device path of a port name: DeviceFolder() + "/" + name.
std::string SerialDevicePath(const std::string& name);

// Opens the port for exclusive use (TIOCEXCL and flock), non-blocking, and
// not as the controlling terminal. Returns the descriptor, or -1 with errno:
// EINVAL for a bad name, ENOENT for a missing port, ENOTTY for something
// that is not a terminal, EACCES when the port is in use (by another
// program or another descriptor of this one) or not permitted.
// The line settings are left as they were.
int OpenSerialPort(const std::string& name);

// Gives up exclusive use and closes the descriptor. -1 is ignored.
void CloseSerialPort(int fd);

// Whether the port can be had now: opens it for exclusive use and lets it
// go again at once. 0 when it opened, else OpenSerialPort's errno.
int ProbeSerialPort(const std::string& name);

// True when a port of that name exists: it opens (it is closed again at
// once) or it is in use or not permitted (EACCES/EBUSY).
bool SerialPortPresent(const std::string& name);

// The full line state of a port, as saved at open and given back at close.
// What it holds is the serial layer's business: the line flags, the control
// characters and the exact speeds, also a speed without a standard code
// (such as 250000). An empty state (as constructed) is given back as
// nothing: SetSerialLineState fails on it.
class SerialLineState {
public:
    SerialLineState();
    ~SerialLineState();
    SerialLineState(const SerialLineState& other);
    SerialLineState& operator=(const SerialLineState& other);
    SerialLineState(SerialLineState&&) noexcept;
    SerialLineState& operator=(SerialLineState&&) noexcept;

    // True once GetSerialLineState has filled it.
    bool IsSaved() const { return data_ != nullptr; }

private:
    struct Data; // defined in serial.cpp
    friend bool GetSerialLineState(int fd, SerialLineState& state);
    friend bool SetSerialLineState(int fd, const SerialLineState& state);
    std::unique_ptr<Data> data_;
};
// Saves the port's line state into state; false (state empty) when the
// port has none to give.
bool GetSerialLineState(int fd, SerialLineState& state);
// Gives the port the saved state back; false for an empty state or when the
// port refuses it.
bool SetSerialLineState(int fd, const SerialLineState& state);

// The line speeds in baud exactly as the kernel keeps them, also for a
// speed without a standard speed code.
bool GetSerialBaud(int fd, std::uint32_t& input, std::uint32_t& output);
// Gives the port the baud values that go with the speed code BOTHER in its
// line flags; the flags stay as they are, and a speed code other than
// BOTHER in them decides the speed instead.
bool SetSerialBaud(int fd, std::uint32_t input, std::uint32_t output);

// Raw line: the given speed, 8 data bits, no parity, one stop bit, no
// hardware or software flow control, receiver on, modem control lines
// ignored, every byte passed through unchanged (no echo, no line editing,
// no translation, no break or parity marks). Reads return at once. The
// parity-check switches (INPCK, IGNPAR) stay as the port had them. True
// only when the port took the settings and reports the speed back.
bool SetSerialLine(int fd, std::uint32_t baud);

// Changes the speed only; true only when the port reports it back.
// Speeds without a standard speed code are refused.
bool SetSerialSpeed(int fd, std::uint32_t baud);

// The port's current output speed in baud; 0 when it cannot be read.
std::uint32_t GetSerialSpeed(int fd);

// True for a speed that has a standard speed code (9600, 57600, 115200, ...).
bool IsSerialSpeedKnown(std::uint32_t baud);

// The highest speed the adapter accepts; 0 means "no limit". The terminal
// interface has no answer for this, so it is 0 unless a test set a limit.
std::uint32_t MaxSerialSpeed(int fd);

// Test hook: the limit that MaxSerialSpeed reports from now on (0: none).
// Returns the previous limit.
std::uint32_t SetMaxSerialSpeedForTests(std::uint32_t baud);

// Raises or drops DTR / RTS. Pseudo-terminals have no modem lines: callers
// may ignore the result.
bool SetSerialDtr(int fd, bool on);
bool SetSerialRts(int fd, bool on);

// Discards what waits in the input queue, or in both queues.
bool PurgeSerialInput(int fd);
bool PurgeSerial(int fd);

// Bytes waiting to be read and waiting to be sent.
struct SerialQueues {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
};
// False (queues 0) when the port cannot tell, e.g. after it disappeared.
bool GetSerialQueues(int fd, SerialQueues& queues);

// The line errors a port's driver has counted (real UARTs and most USB
// adapters count them; a pseudo-terminal counts none), kept by the caller
// between two calls of ClearSerialErrors.
struct SerialErrorCounts {
    bool known = false; // false until the first call took the port's counts
    std::uint32_t frame = 0;
    std::uint32_t overrun = 0;
    std::uint32_t parity = 0;
    std::uint32_t brk = 0;
    std::uint32_t bufferOverrun = 0;
};

// Bits of the error mask of ClearSerialErrors.
enum : std::uint32_t {
    kSerialBufferOverrun = 0x01, // the input buffer overflowed
    kSerialOverrun = 0x02,       // a byte was lost in the UART
    kSerialParityError = 0x04,
    kSerialFrameError = 0x08,
    kSerialBreak = 0x10,
    kSerialPortFailed = 0x100, // the queues cannot be read or the line hung up (adapter gone)
};

// The port's error state since the previous call with the same counts (the
// first call only takes the counts and reports no line error), and the bytes
// waiting in its queues (0 when the port failed).
std::uint32_t ClearSerialErrors(int fd, SerialErrorCounts& counts, SerialQueues& queues);

// Reads what has arrived, up to size bytes, without waiting. Returns the
// number of bytes read (0 when nothing waits), or -1 when the port failed
// (for example it has gone away).
long ReadSerial(int fd, void* data, std::size_t size);

// Waits at most timeoutMs milliseconds until input has arrived (true) or the
// port has failed (true as well: the next read tells). False when the time
// ran out with nothing to read.
bool WaitSerialInput(int fd, std::uint32_t timeoutMs);
// The same, and the wait also ends (false) when wakeFd (such as a
// WakeEvent's) becomes readable; -1 for none.
bool WaitSerialInput(int fd, std::uint32_t timeoutMs, int wakeFd);

// Writes size bytes, waiting at most timeoutMs milliseconds in all for the
// port to take them. Returns the number of bytes written (fewer than size on
// time-out), or -1 when the port failed before any byte was taken.
long WriteSerial(int fd, const void* data, std::size_t size, std::uint32_t timeoutMs);

} // namespace platform
