/*
 * Builds test ports from pseudo-terminals. DeviceFolder makes a temporary folder and points this
 * process's port code at it for its lifetime. PtyPair opens a master and a slave, sets the slave
 * raw at 9600 baud and links it into that folder under the port name. Reads and writes go through
 * the platform serial calls on the non-blocking master. Setup failures throw runtime_error with
 * the errno text, and teardown unlinks before it closes the slave and then the master.
 */
#include "sim/pty_pair.h"

#include "platform/clock.h"
#include "platform/device_folder.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/serial.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    // errno is read when the message is built, which is why callers restore it after any close.
    throw std::runtime_error("pty fixture: " + what + ": " + std::strerror(errno));
}

} // namespace

DeviceFolder::DeviceFolder() {
    std::string pattern = platform::TempFolder() + "/zordev-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    path_ = pattern;
    // The folder that was in force before is kept, and the destructor puts it back.
    previous_ = platform::SetDeviceFolderForTests(path_);
}

DeviceFolder::~DeviceFolder() {
    platform::SetDeviceFolderForTests(previous_);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> DeviceFolder::ChildEnvironment() const {
    return platform::EnvironmentWith(platform::CurrentEnvironment(), "ZOR_DEV_DIR", path_);
}

PtyPair::PtyPair(const std::string& portName) : ownFolder_(std::make_unique<DeviceFolder>()) {
    Create(ownFolder_->Path(), portName);
}

PtyPair::PtyPair(DeviceFolder& folder, const std::string& portName) {
    Create(folder.Path(), portName);
}

void PtyPair::Create(const std::string& folder, const std::string& portName) {
    // Non-blocking, so ReadFor and ReadAvailable get an empty read at once when nothing waits.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) {
        Fail("posix_openpt");
    }
    char name[PATH_MAX] = {};
    // The slave's name is known only after all three steps succeed; a failure closes the master
    // before throwing.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        const int e = errno;
        ::close(master_);
        errno = e;
        Fail("unlockpt");
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave_ < 0) {
        const int e = errno;
        ::close(master_);
        errno = e;
        Fail("open " + slavePath_);
    }
    // A fresh terminal echoes and edits lines; a serial line does neither.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave_, TCSANOW, &tio);

    portName_ = portName;
    linkPath_ = folder + "/" + portName;
    // The port code finds the port by this link, not by the /dev/pts path.
    if (::symlink(slavePath_.c_str(), linkPath_.c_str()) != 0) {
        const int e = errno;
        ::close(slave_);
        ::close(master_);
        errno = e;
        Fail("symlink " + linkPath_);
    }
}

PtyPair::~PtyPair() {
    RemoveLink();
    if (slave_ >= 0) {
        ::close(slave_);
    }
    CloseMaster();
}

std::uint32_t PtyPair::PortSpeed() const {
    return platform::GetSerialSpeed(slave_);
}

bool PtyPair::Write(const std::string& bytes, std::uint32_t timeoutMs) {
    if (master_ < 0) {
        return false;
    }
    // A partial write counts as failure.
    const long n = platform::WriteSerial(master_, bytes.data(), bytes.size(), timeoutMs);
    return n == static_cast<long>(bytes.size());
}

std::string PtyPair::ReadFor(std::size_t count, std::uint32_t timeoutMs) {
    std::string got;
    const std::uint64_t end = platform::MonotonicMs() + timeoutMs;
    // Whatever is there is read first, and only an empty read waits, in polls of at most 100 ms.
    // Example: a 250 ms time-out waits 100, 100 and 50 ms. A negative read result ends the loop at
    // once.
    while (master_ >= 0 && got.size() < count) {
        char buffer[4096];
        const long n =
            platform::ReadSerial(master_, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const std::uint64_t now = platform::MonotonicMs();
        if (n < 0 || now >= end) {
            break;
        }
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(end - now, 100)));
    }
    return got;
}

std::string PtyPair::ReadAvailable() {
    std::string got;
    char buffer[4096];
    long n;
    // Stops at the first read that gives no bytes.
    while (master_ >= 0 && (n = platform::ReadSerial(master_, buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        // Setting it to -1 makes a second call, or the destructor after it, do nothing.
        master_ = -1;
    }
}

void PtyPair::RemoveLink() {
    if (!linkPath_.empty()) {
        ::unlink(linkPath_.c_str());
        // Clearing the path makes the destructor skip the unlink once the link is gone.
        linkPath_.clear();
    }
}

} // namespace sim
