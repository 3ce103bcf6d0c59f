// zor_sim_box as a program: it names its port, answers the bootloader link
// with the identity and faults given on its command line, and reports what it
// was sent when it is stopped.
#include "library/boot_loader.h"
#include "platform/device_folder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads from fd until stop(text) holds, EOF, or timeoutMs.
template <typename F>
std::string ReadUntil(int fd, F stop, int timeoutMs) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stop(text) && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Ends the box program when a failed check leaves the test early: a box left
// running would keep the test's output open and stall the test run.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(SimBoxProgram, AnswersTheLinkWithItsCommandLineIdentityAndFaults) {
    const char* binDir = std::getenv("ZOR_BIN_DIR");
    ASSERT_NE(binDir, nullptr);
    const std::string program = std::string(binDir) + "/zor_sim_box";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), "--bootloader", "RTBL V9.8.7.6", "--refuse", "V",
              "--port", "ttyPROG0", static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildGuard guard{child};
    close(out[1]);
    const std::string first = ReadUntil(
        out[0], [](const std::string& t) { return t.find('\n') != std::string::npos; }, 20000);
    const std::size_t dirAt = first.find("ZOR_DEV_DIR=");
    const std::size_t portAt = first.find(" port=");
    ASSERT_NE(dirAt, std::string::npos) << first;
    ASSERT_NE(portAt, std::string::npos) << first;
    const std::string folder = first.substr(dirAt + 12, portAt - dirAt - 12);
    const std::string port = first.substr(portAt + 6, first.find('\n') - portAt - 6);
    EXPECT_EQ(port, "ttyPROG0");
    platform::SetDeviceFolderForTests(folder);

    {
        TBootLoader link;
        ASSERT_TRUE(link.Open(port.c_str()));
        ASSERT_TRUE(link.StartThread());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (link.FLinkState.load() <= lsHandshake && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(link.FLinkState.load(), lsHandshake);
        TBootloaderVersion version;
        EXPECT_TRUE(link.ReadBootloaderVersion(&version));
        EXPECT_EQ(version, (TBootloaderVersion{{9, 8, 7, 6}}));
        EXPECT_TRUE(link.SetSpeed(0xFFFFFFFFu)); // 'V' refused twice, then 'U'
        EXPECT_EQ(link.GetBaud(), 115200u);
        link.Close();
    }
    platform::SetDeviceFolderForTests("");

    kill(child, SIGTERM);
    const std::string rest = ReadUntil(
        out[0], [](const std::string&) { return false; }, 20000);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    guard.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(rest.find("commands: A"), std::string::npos) << rest;
    EXPECT_NE(rest.find("BBVVUR"), std::string::npos) << rest;
    EXPECT_NE(rest.find("box at 115200 baud"), std::string::npos) << rest;
}

} // namespace
