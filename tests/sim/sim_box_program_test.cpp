// zor_sim_box as a program: it names its port, answers the bootloader link
// with the identity and faults given on its command line, and reports what it
// was sent when it is stopped.
#include "library/boot_loader.h"
#include "library/box_connection.h"
#include "platform/device_folder.h"
#include "tools/bootloader_fixtures.h"
#include "tools/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The build's zor_sim_box (in build/tools; CMake names it).
std::string Program() {
    return ZOR_SIM_BOX;
}

struct Finished {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs the box program with args until it ends by itself (within a
// generous deadline), with TMPDIR set to tmpdir.
Finished RunToEnd(const std::vector<std::string>& args, const std::string& tmpdir) {
    Finished done;
    int out[2];
    if (pipe(out) != 0) {
        return done;
    }
    const std::string program = Program();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ChildGuard guard{child};
    close(out[1]);
    done.output = ReadUntil(
        out[0], [](const std::string&) { return false; }, 20000);
    close(out[0]);
    if (waitpid(child, &done.status, 0) == child) {
        guard.pid = -1;
    }
    return done;
}

TEST(SimBoxProgram, HelpTellsEveryOptionAndCommandLetter) {
    tools::TempDir tmp;
    const Finished done = RunToEnd({"--help"}, tmp.Path());
    ASSERT_TRUE(WIFEXITED(done.status)) << done.status;
    EXPECT_EQ(WEXITSTATUS(done.status), 0);
    for (const char* option :
         {"--port NAME", "--bootloader LINE", "--device LINE", "--firmware-name LINE",
          "--firmware LINE", "--awake", "--refuse LETTERS", "--silent LETTERS", "--late LETTER=MS",
          "--ignore-handshakes N", "--refuse-handshakes N", "--prompt-interval MS",
          "--vanish-after BYTES", "--dump FILE", "--help"}) {
        // Each option stands in the usage and again at the head of its line.
        EXPECT_NE(done.output.find(option), done.output.rfind(option)) << option;
        EXPECT_NE(done.output.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    for (const char letter : std::string("BCDESTUVRJILNXAZY")) {
        EXPECT_NE(done.output.find(std::string("  ") + letter + "  "), std::string::npos) << letter;
    }
}

// The port is a name inside the box's device folder: a name with "/" would
// put it somewhere else, so it is refused and nothing is made.
TEST(SimBoxProgram, RefusesAPortNameThatLeavesItsDeviceFolder) {
    for (const char* name : {"../escape", "a/b", "..", "ttyUSB12345"}) {
        SCOPED_TRACE(name);
        tools::TempDir tmp;
        const Finished done = RunToEnd({"--port", name}, tmp.Path());
        ASSERT_TRUE(WIFEXITED(done.status)) << done.status;
        EXPECT_EQ(WEXITSTATUS(done.status), 2);
        EXPECT_NE(done.output.find("no port name"), std::string::npos) << done.output;
        struct stat st {};
        EXPECT_NE(lstat((tmp / "escape").c_str(), &st), 0);
        EXPECT_NE(lstat((tmp / "b").c_str(), &st), 0);
    }
}

TEST(SimBoxProgram, AnswersTheLinkWithItsCommandLineIdentityAndFaults) {
    const std::string program = Program();
    ASSERT_FALSE(program.empty());
    tools::TempDir tmp;
    const std::string dump = tmp / "pages.txt";
    const TBootloaderFile file = tools::MakeCombined({.blocks = 2}, {.pages = {0xFC0}});
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), "--bootloader", "RTBL V9.8.7.6", "--refuse", "V",
              "--port", "ttyPROG0", "--dump", dump.c_str(), static_cast<char*>(nullptr));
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
        TBoxConnection connection;
        TBootLoader& link = connection.Link();
        ASSERT_EQ(connection.Start(port, 0).failure, TConnectFailure::None);
        ASSERT_TRUE(connection.AwaitAnswer(std::chrono::seconds(20)));
        EXPECT_TRUE(connection.ReadBox(0xFFFFFFFFu)); // 'V' refused twice, then 'U'
        EXPECT_EQ(connection.Identity().bootloader, (TBootloaderVersion{{9, 8, 7, 6}}));
        EXPECT_EQ(link.GetBaud(), 115200u);
        link.Suspend();
        for (const s_BL_Block& block : file.FirmwareBlocks) {
            EXPECT_TRUE(link.WriteBlock('L', &block));
        }
        for (const s_BL_Block& block : file.DataBlocks) {
            EXPECT_TRUE(link.WriteBlock('N', &block));
        }
        link.Resume();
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
    // The speed first (230400 refused twice, then 115200), then the queries.
    EXPECT_NE(rest.find("AVVURBBCCDDEE"), std::string::npos) << rest;
    EXPECT_NE(rest.find("box at 115200 baud"), std::string::npos) << rest;
    EXPECT_NE(rest.find("pages written to " + dump), std::string::npos) << rest;

    // Every page the box stored, firmware first, each by page number.
    std::map<std::pair<char, std::uint32_t>, std::string> expected;
    const auto add = [&](char command, const TBL_BlockVector& blocks) {
        for (const s_BL_Block& block : blocks) {
            std::string line(1, command);
            char number[8];
            std::snprintf(number, sizeof number, " %04x ", block.page);
            line += number;
            for (const std::uint8_t b : block.data) {
                char two[3];
                std::snprintf(two, sizeof two, "%02x", b);
                line += two;
            }
            expected[{command, block.page}] = line + "\n";
        }
    };
    add('L', file.FirmwareBlocks);
    add('N', file.DataBlocks);
    std::string lines;
    for (const auto& [key, line] : expected) {
        lines += line;
    }
    EXPECT_EQ(tools::ReadFile(dump), lines);
}

} // namespace
