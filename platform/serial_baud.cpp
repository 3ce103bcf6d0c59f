// The exact line speeds through the kernel's termios2. Its header clashes
// with the C library's <termios.h>, so these two calls live apart from the
// rest of platform/serial.cpp.
#include <asm/termbits.h>
#include <cstdint>
#include <sys/ioctl.h>

namespace platform {

bool GetSerialBaud(int fd, std::uint32_t& input, std::uint32_t& output) {
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    input = tio.c_ispeed;
    output = tio.c_ospeed;
    return true;
}

bool SetSerialBaud(int fd, std::uint32_t input, std::uint32_t output) {
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    tio.c_ispeed = input;
    tio.c_ospeed = output;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace platform
