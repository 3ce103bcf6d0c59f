#include "platform/serial.h"

#include "platform/clock.h"
#include "platform/device_folder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<std::uint32_t> g_speedLimit{0};

struct SpeedEntry {
    std::uint32_t baud;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedCode(std::uint32_t baud, speed_t& code) {
    for (const SpeedEntry& e : kSpeeds) {
        if (e.baud == baud) {
            code = e.code;
            return true;
        }
    }
    return false;
}

std::uint32_t SpeedBaud(speed_t code) {
    for (const SpeedEntry& e : kSpeeds) {
        if (e.code == code) {
            return e.baud;
        }
    }
    return 0;
}

// Opens the device of a valid port name; -1 with errno otherwise. A device
// that is busy (held exclusively) reads as EACCES, and anything but a
// terminal is refused with ENOTTY.
int OpenTerminal(const std::string& name) {
    if (!IsValidPortName(name)) {
        errno = EINVAL;
        return -1;
    }
    const std::string path = SerialDevicePath(name);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EBUSY) {
            errno = EACCES;
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) {
        ::close(fd);
        errno = ENOTTY;
        return -1;
    }
    return fd;
}

bool SetModemLine(int fd, int line, bool on) {
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

bool ApplyAndCheckSpeed(int fd, termios& tio, std::uint32_t baud) {
    speed_t code{};
    if (!SpeedCode(baud, code)) {
        errno = EINVAL;
        return false;
    }
    if (::cfsetispeed(&tio, code) != 0 || ::cfsetospeed(&tio, code) != 0) {
        return false;
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        return false;
    }
    // tcsetattr succeeds when any part was taken: the speed counts only when
    // the port reports it back.
    termios back{};
    if (::tcgetattr(fd, &back) != 0) {
        return false;
    }
    if (::cfgetospeed(&back) != code || ::cfgetispeed(&back) != code) {
        errno = EINVAL;
        return false;
    }
    return true;
}

} // namespace

std::string DeviceFolder() {
    std::string folder = DeviceFolderSetting().value_or("/dev");
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool IsValidPortName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPortNameLength) {
        return false;
    }
    if (name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\0') {
            return false;
        }
    }
    return true;
}

std::string SerialDevicePath(const std::string& name) {
    const std::string folder = DeviceFolder();
    return folder == "/" ? "/" + name : folder + "/" + name;
}

int OpenSerialPort(const std::string& name) {
    const int fd = OpenTerminal(name);
    if (fd < 0) {
        return -1;
    }
    // flock keeps out every cooperating program (and a second descriptor of
    // this one, even as root); TIOCEXCL keeps out later opens of any kind.
    // Root gets through another program's TIOCEXCL, so a flag that is
    // already set means the port is in use (and is not ours to clear).
    int held = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    return fd;
}

int ProbeSerialPort(const std::string& name) {
    const int fd = OpenSerialPort(name);
    if (fd < 0) {
        return errno;
    }
    CloseSerialPort(fd);
    return 0;
}

void CloseSerialPort(int fd) {
    if (fd < 0) {
        return;
    }
    // The exclusive flag lives in the terminal, not in the descriptor: a
    // pseudo-terminal whose other side stays open would keep it.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

bool SerialPortPresent(const std::string& name) {
    const int fd = OpenTerminal(name);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EACCES;
}

// termios carries a speed as a code; a port may run at a speed that has
// none (the code BOTHER, the baud kept as a number), so the exact baud
// values are saved as well (0: unknown).
struct SerialLineState::Data {
    termios tio{};
    std::uint32_t inputBaud = 0;
    std::uint32_t outputBaud = 0;
};

SerialLineState::SerialLineState() = default;
SerialLineState::~SerialLineState() = default;
SerialLineState::SerialLineState(SerialLineState&&) noexcept = default;
SerialLineState& SerialLineState::operator=(SerialLineState&&) noexcept = default;

SerialLineState::SerialLineState(const SerialLineState& other)
    : data_(other.data_ ? std::make_unique<Data>(*other.data_) : nullptr) {}

SerialLineState& SerialLineState::operator=(const SerialLineState& other) {
    if (this != &other) {
        data_ = other.data_ ? std::make_unique<Data>(*other.data_) : nullptr;
    }
    return *this;
}

bool GetSerialLineState(int fd, SerialLineState& state) {
    state.data_.reset();
    auto data = std::make_unique<SerialLineState::Data>();
    if (::tcgetattr(fd, &data->tio) != 0) {
        return false;
    }
    if (!GetSerialBaud(fd, data->inputBaud, data->outputBaud)) {
        data->inputBaud = data->outputBaud = 0;
    }
    state.data_ = std::move(data);
    return true;
}

bool SetSerialLineState(int fd, const SerialLineState& state) {
    const SerialLineState::Data* data = state.data_.get();
    if (data == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (::tcsetattr(fd, TCSANOW, &data->tio) != 0) {
        return false;
    }
    // With the code BOTHER the flags alone bring back the speed the port
    // runs at now, not the one it had.
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    if (data->outputBaud == 0 || !GetSerialBaud(fd, input, output) ||
        (input == data->inputBaud && output == data->outputBaud)) {
        return true;
    }
    return SetSerialBaud(fd, data->inputBaud, data->outputBaud);
}

bool SetSerialLine(int fd, std::uint32_t baud) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | IUCLC | IMAXBEL);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ApplyAndCheckSpeed(fd, tio, baud);
}

bool SetSerialSpeed(int fd, std::uint32_t baud) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    return ApplyAndCheckSpeed(fd, tio, baud);
}

std::uint32_t GetSerialSpeed(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return 0;
    }
    return SpeedBaud(::cfgetospeed(&tio));
}

bool IsSerialSpeedKnown(std::uint32_t baud) {
    speed_t code{};
    return SpeedCode(baud, code);
}

std::uint32_t MaxSerialSpeed(int /*fd*/) {
    return g_speedLimit.load(std::memory_order_acquire);
}

std::uint32_t SetMaxSerialSpeedForTests(std::uint32_t baud) {
    return g_speedLimit.exchange(baud, std::memory_order_acq_rel);
}

bool SetSerialDtr(int fd, bool on) {
    return SetModemLine(fd, TIOCM_DTR, on);
}

bool SetSerialRts(int fd, bool on) {
    return SetModemLine(fd, TIOCM_RTS, on);
}

bool PurgeSerialInput(int fd) {
    return ::tcflush(fd, TCIFLUSH) == 0;
}

bool PurgeSerial(int fd) {
    return ::tcflush(fd, TCIOFLUSH) == 0;
}

bool GetSerialQueues(int fd, SerialQueues& queues) {
    queues = SerialQueues{};
    int in = 0;
    int out = 0;
    if (::ioctl(fd, FIONREAD, &in) != 0 || ::ioctl(fd, TIOCOUTQ, &out) != 0) {
        return false;
    }
    queues.input = in > 0 ? static_cast<std::uint32_t>(in) : 0u;
    queues.output = out > 0 ? static_cast<std::uint32_t>(out) : 0u;
    return true;
}

long ReadSerial(int fd, void* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n == 0) {
            // Nothing waits, or the terminal was hung up (the adapter was
            // pulled out, the other side of a pseudo-terminal closed): a
            // hung-up terminal reads as empty for ever.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                errno = EIO;
                return -1;
            }
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        return -1;
    }
}

bool WaitSerialInput(int fd, std::uint32_t timeoutMs) {
    return WaitSerialInput(fd, timeoutMs, -1);
}

bool WaitSerialInput(int fd, std::uint32_t timeoutMs, int wakeFd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int r =
        ::poll(p, wakeFd >= 0 ? 2 : 1, static_cast<int>(std::min<std::uint32_t>(timeoutMs, 60000)));
    return r != 0 && p[0].revents != 0;
}

long WriteSerial(int fd, const void* data, std::size_t size, std::uint32_t timeoutMs) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    const std::uint64_t start = MonotonicMs();
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return done > 0 ? static_cast<long>(done) : -1;
        }
        const std::uint64_t spent = MonotonicMs() - start;
        if (spent >= timeoutMs) {
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        const int r =
            ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(timeoutMs - spent, 1000u)));
        if (r < 0 && errno != EINTR) {
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
            (p.revents & POLLOUT) == 0) {
            errno = EIO;
            return done > 0 ? static_cast<long>(done) : -1;
        }
    }
    return static_cast<long>(done);
}

} // namespace platform
