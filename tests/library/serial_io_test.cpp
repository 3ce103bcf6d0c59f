#include "library/serial_io.h"
#include "platform/serial.h"
#include "sim/pty_pair.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

termios SlaveSettings(int fd) {
    termios tio{};
    EXPECT_EQ(::tcgetattr(fd, &tio), 0);
    return tio;
}

void ExpectSameSettings(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(::cfgetispeed(&a), ::cfgetispeed(&b));
    EXPECT_EQ(::cfgetospeed(&a), ::cfgetospeed(&b));
    for (std::size_t i = 0; i < NCCS; ++i) {
        EXPECT_EQ(a.c_cc[i], b.c_cc[i]) << "c_cc[" << i << "]";
    }
}

// Reads from the port until count bytes came or a generous time passed.
// The terminal's exclusive-use flag, as seen through another descriptor.
bool Exclusive(int fd) {
    int on = 0;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &on), 0);
    return on != 0;
}

std::string ReadPort(int fd, std::size_t count) {
    std::string got;
    for (int pass = 0; pass < 5000 && got.size() < count; ++pass) {
        char c[64];
        const long n = platform::ReadSerial(fd, c, sizeof c);
        if (n > 0) {
            got.append(c, static_cast<std::size_t>(n));
        } else {
            ::usleep(1000);
        }
    }
    return got;
}

TEST(SerialIO, OpensByPortNameAndCarriesBytesBothWays) {
    sim::PtyPair pty("ttyUSB0");
    TSerialIO io;
    ASSERT_TRUE(io.Open("ttyUSB0"));
    EXPECT_TRUE(io.IsOpen());
    EXPECT_EQ(io.PortName(), "ttyUSB0");
    EXPECT_EQ(io.DeviceName(), pty.LinkPath());
    ASSERT_TRUE(platform::SetSerialLine(io.Handle(), 9600));

    EXPECT_EQ(platform::WriteSerial(io.Handle(), "A\r\n\x00\xff", 5, 1000), 5);
    EXPECT_EQ(pty.ReadFor(5, 5000), std::string("A\r\n\x00\xff", 5));
    ASSERT_TRUE(pty.Write(std::string("R\r\x11\x00z", 5)));
    EXPECT_EQ(ReadPort(io.Handle(), 5), std::string("R\r\x11\x00z", 5));

    io.Close();
    EXPECT_FALSE(io.IsOpen());
    EXPECT_EQ(io.Handle(), -1);
    EXPECT_EQ(io.PortName(), "");
    EXPECT_EQ(io.DeviceName(), "");
}

TEST(SerialIO, CloseGivesBackTheSettingsThePortHadBefore) {
    sim::PtyPair pty;
    // Something far from the link's settings: 1200 baud, 7E2, canonical
    // input with echo, XON/XOFF, CR translation.
    termios before = SlaveSettings(pty.Slave());
    before.c_iflag = ICRNL | IXON | IXOFF | INPCK;
    before.c_oflag = OPOST | ONLCR;
    before.c_cflag = CS7 | PARENB | CSTOPB | CREAD | HUPCL;
    before.c_lflag = ICANON | ECHO | ISIG;
    before.c_cc[VMIN] = 4;
    before.c_cc[VTIME] = 7;
    ::cfsetispeed(&before, B1200);
    ::cfsetospeed(&before, B1200);
    ASSERT_EQ(::tcsetattr(pty.Slave(), TCSANOW, &before), 0);
    before = SlaveSettings(pty.Slave());

    TSerialIO io;
    ASSERT_TRUE(io.Open(pty.PortName().c_str()));
    // Open itself changes nothing.
    ExpectSameSettings(SlaveSettings(pty.Slave()), before);
    ASSERT_TRUE(platform::SetSerialLine(io.Handle(), 115200));
    ASSERT_TRUE(platform::SetSerialSpeed(io.Handle(), 57600));
    const termios during = SlaveSettings(pty.Slave());
    EXPECT_EQ(::cfgetospeed(&during), B57600);
    EXPECT_EQ(pty.PortSpeed(), 57600u);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    io.Close();

    ExpectSameSettings(SlaveSettings(pty.Slave()), before);
    EXPECT_EQ(pty.PortSpeed(), 1200u);
    // A fresh open of the device, as stty -F does, sees the same and is no
    // longer kept out by the exclusive flag.
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ExpectSameSettings(SlaveSettings(fd), before);
    ::close(fd);

    io.Close(); // a second Close does nothing
    EXPECT_FALSE(io.IsOpen());
}

// A port that another program left at a speed without a termios code
// (BOTHER with the baud given as a number, such as 250000) gets that exact
// speed back, not the speed the link used last.
TEST(SerialIO, CloseGivesBackASpeedWithoutATermiosCode) {
    constexpr tcflag_t kOtherSpeed = 0010000; // BOTHER: the baud is a number
    sim::PtyPair pty;
    termios before = SlaveSettings(pty.Slave());
    before.c_cflag = (before.c_cflag & ~static_cast<tcflag_t>(CBAUD)) | kOtherSpeed;
    ASSERT_EQ(::tcsetattr(pty.Slave(), TCSANOW, &before), 0);
    ASSERT_TRUE(platform::SetSerialBaud(pty.Slave(), 250000, 250000));
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    ASSERT_TRUE(platform::GetSerialBaud(pty.Slave(), in, out));
    ASSERT_EQ(out, 250000u);
    before = SlaveSettings(pty.Slave());

    TSerialIO io;
    ASSERT_TRUE(io.Open(pty.PortName().c_str()));
    ASSERT_TRUE(platform::SetSerialLine(io.Handle(), 115200));
    ASSERT_TRUE(platform::GetSerialBaud(pty.Slave(), in, out));
    ASSERT_EQ(out, 115200u);
    io.Close();

    ExpectSameSettings(SlaveSettings(pty.Slave()), before);
    ASSERT_TRUE(platform::GetSerialBaud(pty.Slave(), in, out));
    EXPECT_EQ(in, 250000u);
    EXPECT_EQ(out, 250000u);
}

TEST(SerialIO, OpeningAgainHandsBackThePortThatWasOpen) {
    sim::DeviceFolder folder;
    sim::PtyPair a(folder, "ttyS0");
    sim::PtyPair b(folder, "ttyS1");
    const termios aBefore = SlaveSettings(a.Slave());

    TSerialIO io;
    ASSERT_TRUE(io.Open("ttyS0"));
    ASSERT_TRUE(platform::SetSerialLine(io.Handle(), 115200));
    ASSERT_TRUE(io.Open("ttyS1"));
    EXPECT_EQ(io.PortName(), "ttyS1");
    ExpectSameSettings(SlaveSettings(a.Slave()), aBefore);

    // ttyS0 is free again.
    TSerialIO other;
    EXPECT_TRUE(other.Open("ttyS0"));
}

TEST(SerialIO, APortInUseCannotBeOpenedUntilItIsGivenBack) {
    sim::PtyPair pty;
    TSerialIO first;
    ASSERT_TRUE(first.Open(pty.PortName().c_str()));
    TSerialIO second;
    EXPECT_FALSE(second.Open(pty.PortName().c_str()));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.Handle(), -1);
    EXPECT_EQ(platform::OpenSerialPort(pty.PortName()), -1);
    EXPECT_EQ(errno, EACCES);

    EXPECT_TRUE(Exclusive(pty.Slave()));

    // The holder is not disturbed.
    EXPECT_EQ(platform::WriteSerial(first.Handle(), "x", 1, 1000), 1);
    EXPECT_EQ(pty.ReadFor(1, 5000), "x");

    first.Close();
    EXPECT_FALSE(Exclusive(pty.Slave())) << "other programs may open the port again";
    EXPECT_TRUE(second.Open(pty.PortName().c_str()));
}

TEST(SerialIO, BadNamesAndMissingPortsLeaveTheObjectClosed) {
    sim::PtyPair pty("ttyUSB9");
    // An 11-character name is refused even though it exists.
    ASSERT_EQ(
        ::symlink(pty.SlavePath().c_str(), (platform::DeviceFolder() + "/ttyUSB12345").c_str()), 0);
    // A regular file is no port.
    const std::string plain = platform::DeviceFolder() + "/plain";
    ::close(::open(plain.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));

    const struct {
        const char* name;
    } cases[] = {
        {"ttyUSB12345"}, {"ttyUSB1"}, {""}, {"../ttyUSB9"}, {"."}, {"plain"}, {nullptr},
    };
    for (const auto& c : cases) {
        TSerialIO io;
        EXPECT_FALSE(io.Open(c.name)) << (c.name ? c.name : "(null)");
        EXPECT_FALSE(io.IsOpen());
        EXPECT_EQ(io.Handle(), -1);
        EXPECT_EQ(io.PortName(), "");
        io.Close();
    }

    // A failed Open after a good one leaves the object closed and the
    // first port given back.
    TSerialIO io;
    ASSERT_TRUE(io.Open("ttyUSB9"));
    EXPECT_FALSE(io.Open("ttyUSB12345"));
    EXPECT_FALSE(io.IsOpen());
    TSerialIO again;
    EXPECT_TRUE(again.Open("ttyUSB9"));
}

TEST(SerialIO, APortThatGoesAwayReadsNothingAndStillCloses) {
    sim::PtyPair pty;
    TSerialIO io;
    ASSERT_TRUE(io.Open(pty.PortName().c_str()));
    ASSERT_TRUE(platform::SetSerialLine(io.Handle(), 9600));
    pty.CloseMaster();
    // No bytes, and the read says that the port failed: a loop that waits
    // for input would otherwise see "nothing yet" at once for ever.
    char c[16];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform::ReadSerial(io.Handle(), c, sizeof c), -1);
    }
    platform::WriteSerial(io.Handle(), "z", 1, 100);
    platform::SerialQueues q;
    platform::GetSerialQueues(io.Handle(), q);
    platform::PurgeSerial(io.Handle());
    io.Close();
    EXPECT_FALSE(io.IsOpen());
}

TEST(SerialIO, DestructorGivesThePortBack) {
    sim::PtyPair pty;
    {
        TSerialIO io;
        ASSERT_TRUE(io.Open(pty.PortName().c_str()));
    }
    TSerialIO io;
    EXPECT_TRUE(io.Open(pty.PortName().c_str()));
}

} // namespace
