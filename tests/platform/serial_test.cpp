/*
 * Tests the platform serial functions against pseudo-terminal pairs from sim::PtyPair. A port is
 * opened by its bare name through the Port guard and set up with SetSerialLine, then driven with
 * the write, read, purge, queue and error calls while the test plays the far end through the pair.
 * The open tests put a plain file and a FIFO under DeviceFolder() to check the error number each
 * kind of failure leaves. WaitForInput polls the input queue because bytes written on the far end
 * reach the port asynchronously. Tests that change process-wide state, the ZOR_DEV_DIR variable
 * and the test speed limit, put it back before they end.
 */
#include "platform/serial.h"
#include "sim/pty_pair.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Waits (generously) until the port has at least count bytes queued.
std::uint32_t WaitForInput(int fd, std::uint32_t count) {
    // Polls up to 5000 times about a millisecond apart, so it gives up after roughly five seconds.
    // It returns the last queue size read rather than a flag, so a caller comparing it with count
    // sees a shortfall as a failed expectation.
    platform::SerialQueues q;
    for (int pass = 0; pass < 5000; ++pass) {
        if (platform::GetSerialQueues(fd, q) && q.input >= count) {
            break;
        }
        ::usleep(1000);
    }
    return q.input;
}

// Owns one descriptor from OpenSerialPort and closes it when the scope ends. A failed open leaves
// fd_ at -1, which callers check with ASSERT_GE, and the destructor then passes -1 to
// CloseSerialPort.
class Port {
public:
    explicit Port(const std::string& name) : fd_(platform::OpenSerialPort(name)) {}
    ~Port() { platform::CloseSerialPort(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

TEST(SerialDeviceFolder, FollowsTheEnvironment) {
    // The old value is copied into saved before the first setenv, because the pointer getenv
    // returned may not stay valid once the environment changes.
    const char* old = std::getenv("ZOR_DEV_DIR");
    const std::string saved = old ? old : "";
    // An unset or empty variable falls back to /dev. Trailing slashes are dropped except that the
    // root stays "/", and the device path joins folder and name with exactly one slash.
    const struct {
        const char* value; // null: unset
        const char* folder;
        const char* path;
    } table[] = {
        {nullptr, "/dev", "/dev/ttyS0"},
        {"", "/dev", "/dev/ttyS0"},
        {"/tmp/ports", "/tmp/ports", "/tmp/ports/ttyS0"},
        {"/tmp/ports//", "/tmp/ports", "/tmp/ports/ttyS0"},
        {"/", "/", "/ttyS0"},
    };
    for (const auto& row : table) {
        if (row.value) {
            ::setenv("ZOR_DEV_DIR", row.value, 1);
        } else {
            ::unsetenv("ZOR_DEV_DIR");
        }
        EXPECT_EQ(platform::DeviceFolder(), row.folder);
        EXPECT_EQ(platform::SerialDevicePath("ttyS0"), row.path);
    }
    // Restores the variable exactly as found, unset or set, so later tests resolve ports as
    // before.
    if (old) {
        ::setenv("ZOR_DEV_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("ZOR_DEV_DIR");
    }
}

TEST(SerialPortName, ShortBareNamesOnly) {
    // Names are accepted up to ten characters: ttyACM1234 passes and ttyACM12345 does not. Names
    // that are empty, only dots, or contain a slash are refused.
    for (const char* good : {"ttyS0", "ttyUSB0", "COM1", "ttyACM1234", "x"}) {
        EXPECT_TRUE(platform::IsValidPortName(good)) << good;
    }
    for (const char* bad : {"", "ttyACM12345", ".", "..", "../ttyS0", "pts/1", "/dev/ttyS"}) {
        EXPECT_FALSE(platform::IsValidPortName(bad)) << bad;
    }
    // The explicit length keeps the NUL inside the string; built from a C literal, the string
    // would end at the NUL and test only "tty".
    EXPECT_FALSE(platform::IsValidPortName(std::string("tty\0S0", 6)));
}

TEST(SerialLine, RawEightNoneOneAtTheSpeedAsked) {
    sim::PtyPair pty;
    termios cooked{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &cooked), 0);
    // Sets every cooked, 7-bit, parity, two-stop-bit and flow-control flag first, so each flag
    // SetSerialLine must clear is shown to be cleared rather than never set.
    cooked.c_iflag |= ICRNL | IXON | IXOFF | ISTRIP | PARMRK | INPCK;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_cflag = (cooked.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    ASSERT_EQ(::tcsetattr(pty.Slave(), TCSANOW, &cooked), 0);

    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    // Each speed is set and then read back from the port, not from the value passed in.
    for (std::uint32_t baud : {9600u, 57600u, 115200u, 230400u}) {
        ASSERT_TRUE(platform::SetSerialLine(port.fd(), baud)) << baud;
        EXPECT_EQ(platform::GetSerialSpeed(port.fd()), baud);
    }
    termios raw{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &raw), 0);
    // Character size, parity, stop bits and RTS/CTS together must equal exactly CS8: eight data
    // bits, no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_NE(raw.c_cflag & CREAD, 0u);
    EXPECT_NE(raw.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | PARMRK), 0u);
    EXPECT_NE(raw.c_iflag & INPCK, 0u) << "the parity-check switch stays as it was";
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // VMIN and VTIME both 0 make a read return at once with whatever is queued, possibly nothing.
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);

    // Every byte passes unchanged both ways.
    std::string all;
    // Builds all 256 byte values, so any translation such as CR/LF mapping or bit stripping would
    // change the data.
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<char>(i));
    }
    ASSERT_EQ(platform::WriteSerial(port.fd(), all.data(), all.size(), 2000), 256);
    EXPECT_EQ(pty.ReadFor(256, 5000), all);
    ASSERT_TRUE(pty.Write(all));
    ASSERT_EQ(WaitForInput(port.fd(), 256), 256u);
    // The buffer holds 300 bytes, so a read that returns exactly 256 shows that nothing was added
    // on the way in.
    std::vector<char> got(300);
    ASSERT_EQ(platform::ReadSerial(port.fd(), got.data(), got.size()), 256);
    EXPECT_EQ(std::string(got.data(), 256), all);
}

TEST(SerialLine, ASpeedWithoutTermiosCodeIsRefusedAndTheOldOneStays) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    ASSERT_TRUE(platform::SetSerialLine(port.fd(), 57600));
    // None of these speeds is accepted: both setters return false, and the speed read back stays
    // 57600 after each attempt.
    for (std::uint32_t baud : {0u, 14400u, 128000u, 57344u}) {
        EXPECT_FALSE(platform::SetSerialSpeed(port.fd(), baud)) << baud;
        EXPECT_FALSE(platform::SetSerialLine(port.fd(), baud)) << baud;
        EXPECT_EQ(platform::GetSerialSpeed(port.fd()), 57600u);
    }
    EXPECT_TRUE(platform::IsSerialSpeedKnown(9600));
    EXPECT_FALSE(platform::IsSerialSpeedKnown(14400));
    // A -1 descriptor gives speed 0 and a failed set instead of an error from the system call
    // reaching the caller.
    EXPECT_EQ(platform::GetSerialSpeed(-1), 0u);
    EXPECT_FALSE(platform::SetSerialSpeed(-1, 9600));
}

// A saved line state is a value: a copy outlives what it was copied from
// and gives the port back its settings; an empty state gives back nothing.
TEST(SerialLineState, ACopyGivesTheSettingsBackAndAnEmptyStateIsRefused) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    ASSERT_TRUE(platform::SetSerialLine(port.fd(), 57600));

    // A default-built state holds nothing; applying it fails and leaves the 57600 line untouched.
    platform::SerialLineState empty;
    EXPECT_FALSE(empty.IsSaved());
    EXPECT_FALSE(platform::SetSerialLineState(port.fd(), empty));
    EXPECT_EQ(platform::GetSerialSpeed(port.fd()), 57600u);

    platform::SerialLineState copy;
    {
        platform::SerialLineState saved;
        ASSERT_TRUE(platform::GetSerialLineState(port.fd(), saved));
        EXPECT_TRUE(saved.IsSaved());
        copy = saved;
    }
    // second is copy-constructed while copy was assigned, so both ways of copying are checked.
    const platform::SerialLineState second(copy);
    ASSERT_TRUE(platform::SetSerialLine(port.fd(), 9600));
    EXPECT_TRUE(platform::SetSerialLineState(port.fd(), copy));
    EXPECT_EQ(platform::GetSerialSpeed(port.fd()), 57600u);
    // The speed is changed again between the two restores, so second bringing back 57600 shows it
    // holds settings of its own.
    ASSERT_TRUE(platform::SetSerialSpeed(port.fd(), 115200));
    EXPECT_TRUE(platform::SetSerialLineState(port.fd(), second));
    EXPECT_EQ(platform::GetSerialSpeed(port.fd()), 57600u);

    // A failed save leaves the state empty.
    EXPECT_FALSE(platform::GetSerialLineState(-1, copy));
    // copy held saved settings before this call, so the failed save must clear them rather than
    // keep the old ones.
    EXPECT_FALSE(copy.IsSaved());
}

TEST(SerialIo, ReadsReturnAtOnceAndPurgeDropsTheInput) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    ASSERT_TRUE(platform::SetSerialLine(port.fd(), 9600));
    char c[8];
    // With VMIN and VTIME at 0 an empty queue returns 0 immediately instead of blocking; a
    // zero-length read also gives 0.
    EXPECT_EQ(platform::ReadSerial(port.fd(), c, sizeof c), 0);
    EXPECT_EQ(platform::ReadSerial(port.fd(), c, 0), 0);

    ASSERT_TRUE(pty.Write(">>>>>>>>>>"));
    EXPECT_EQ(WaitForInput(port.fd(), 10), 10u);
    // Ten bytes are queued before the purge, so a queue size of 0 afterwards comes from the purge
    // and not from slow delivery.
    ASSERT_TRUE(platform::PurgeSerialInput(port.fd()));
    platform::SerialQueues q;
    ASSERT_TRUE(platform::GetSerialQueues(port.fd(), q));
    EXPECT_EQ(q.input, 0u);
    EXPECT_EQ(platform::ReadSerial(port.fd(), c, sizeof c), 0);

    ASSERT_TRUE(pty.Write("RRR"));
    EXPECT_EQ(WaitForInput(port.fd(), 3), 3u);
    // PurgeSerial drops both directions, so input and output queues must both read 0.
    ASSERT_TRUE(platform::PurgeSerial(port.fd()));
    ASSERT_TRUE(platform::GetSerialQueues(port.fd(), q));
    EXPECT_EQ(q.input, 0u);
    EXPECT_EQ(q.output, 0u);
}

TEST(SerialIo, AWriteThatTheLineDoesNotTakeEndsAtItsTimeOut) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    ASSERT_TRUE(platform::SetSerialLine(port.fd(), 9600));
    // Nobody reads the master side: the pseudo-terminal's buffers fill up.
    const std::vector<char> big(4 * 1024 * 1024, 'x');
    // With no reader on the far end, the first part of the 4 MiB fills the buffers, so after 200
    // ms some bytes, but not all, are reported as written.
    const long n = platform::WriteSerial(port.fd(), big.data(), big.size(), 200);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, static_cast<long>(big.size()));
    // Full line, no time: nothing more is taken, and nothing hangs.
    EXPECT_EQ(platform::WriteSerial(port.fd(), big.data(), 16, 0), 0);
}

TEST(SerialIo, ModemLinesMayFailOnAPseudoTerminalWithoutHarm) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    ASSERT_GE(port.fd(), 0);
    // The results of the DTR and RTS calls are not checked; the port only has to carry data
    // afterwards.
    platform::SetSerialDtr(port.fd(), true);
    platform::SetSerialRts(port.fd(), false);
    EXPECT_EQ(platform::WriteSerial(port.fd(), "A", 1, 1000), 1);
    EXPECT_EQ(pty.ReadFor(1, 5000), "A");
}

TEST(SerialSpeedLimit, NoLimitUnlessATestSetsOne) {
    sim::PtyPair pty;
    Port port(pty.PortName());
    EXPECT_EQ(platform::MaxSerialSpeed(port.fd()), 0u);
    // SetMaxSerialSpeedForTests returns the previous limit, and 0 means no limit. Setting 0 again
    // here restores the global state for later tests.
    EXPECT_EQ(platform::SetMaxSerialSpeedForTests(57344), 0u);
    EXPECT_EQ(platform::MaxSerialSpeed(port.fd()), 57344u);
    EXPECT_EQ(platform::SetMaxSerialSpeedForTests(0), 57344u);
    EXPECT_EQ(platform::MaxSerialSpeed(port.fd()), 0u);
}

TEST(SerialOpen, FailuresSayWhy) {
    sim::PtyPair pty("ttyACM0");
    const std::string plain = platform::DeviceFolder() + "/ttyS0";
    ::close(::open(plain.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_EQ(::mkfifo((platform::DeviceFolder() + "/ttyS1").c_str(), 0600), 0);

    const struct {
        const char* name;
        int error;
    } table[] = {
        {"ttyACM1", ENOENT}, {"ttyS0", ENOTTY},      {"ttyS1", ENOTTY},
        {"", EINVAL},        {"../ttyACM0", EINVAL}, {"ttyACM00000", EINVAL},
    };
    for (const auto& row : table) {
        // errno is cleared first, so a value left from an earlier call cannot satisfy the
        // expectation.
        errno = 0;
        EXPECT_EQ(platform::OpenSerialPort(row.name), -1) << row.name;
        EXPECT_EQ(errno, row.error) << row.name;
    }

    // Only the pseudo-terminal counts as present; the plain file and the FIFO do not.
    EXPECT_TRUE(platform::SerialPortPresent("ttyACM0"));
    EXPECT_FALSE(platform::SerialPortPresent("ttyACM1"));
    EXPECT_FALSE(platform::SerialPortPresent("ttyS0"));
    EXPECT_FALSE(platform::SerialPortPresent("ttyS1"));
    {
        Port held("ttyACM0");
        ASSERT_GE(held.fd(), 0);
        // In use still counts as present.
        EXPECT_TRUE(platform::SerialPortPresent("ttyACM0"));
        errno = 0;
        // While held is open, a second open of the same port fails with EACCES.
        EXPECT_EQ(platform::OpenSerialPort("ttyACM0"), -1);
        EXPECT_EQ(errno, EACCES);
    }
    // Once held is destroyed the port opens again, so closing releases the hold.
    Port again("ttyACM0");
    EXPECT_GE(again.fd(), 0);
    platform::CloseSerialPort(-1);
}

// Another program that opened the port for exclusive use but takes no lock
// (a terminal program): TIOCEXCL keeps out other users, but not root, so
// the open itself must see that the port is held, and must leave the
// holder's flag alone.
TEST(SerialOpen, APortHeldExclusivelyByAnotherProgramIsInUse) {
    sim::PtyPair pty("ttyUSB3");
    // Opens the slave by its real path, outside the platform layer, the way another program would.
    const int other = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);

    errno = 0;
    const int fd = platform::OpenSerialPort("ttyUSB3");
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, EACCES);
    // fd is -1 here; the close call must accept that.
    platform::CloseSerialPort(fd);
    int held = 0;
    // TIOCGEXCL reads back the holder's exclusive flag, showing the failed open did not clear it.
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &held), 0);
    EXPECT_NE(held, 0) << "the holder keeps its exclusive use";
    EXPECT_TRUE(platform::SerialPortPresent("ttyUSB3")) << "in use counts as present";

    // The exclusive flag is dropped before the close, so the following open sees a free port.
    ASSERT_EQ(::ioctl(other, TIOCNXCL), 0);
    ::close(other);
    Port port("ttyUSB3");
    EXPECT_GE(port.fd(), 0) << "free again once the holder gave it up";
}

} // namespace

namespace {

TEST(SerialErrors, APortThatHungUpIsAFailedPortAndALiveOneCountsItsInput) {
    auto pty = std::make_unique<sim::PtyPair>("ttyERR0");
    Port port(pty->PortName());
    ASSERT_GE(port.fd(), 0);
    platform::SerialErrorCounts counts;
    platform::SerialQueues queues;
    // A fresh port reports no error bits.
    EXPECT_EQ(platform::ClearSerialErrors(port.fd(), counts, queues), 0u);
    ASSERT_TRUE(pty->Write("abc"));
    // The wait's result is not checked here; the queue size that ClearSerialErrors reports is what
    // gets tested.
    WaitForInput(port.fd(), 3);
    EXPECT_EQ(platform::ClearSerialErrors(port.fd(), counts, queues), 0u);
    EXPECT_EQ(queues.input, 3u);
    // The adapter is pulled out: the line hangs up.
    pty->CloseMaster();
    // Only the failed bit is checked, so other bits may also be set after a hang-up.
    EXPECT_EQ(platform::ClearSerialErrors(port.fd(), counts, queues) & platform::kSerialPortFailed,
              platform::kSerialPortFailed);
    // After the hang-up the input count reads 0 even though three bytes had been queued.
    EXPECT_EQ(queues.input, 0u);
}

} // namespace
