/*
 * Checks RunProcess and Process: exit codes and signals, start failures, passing of arguments and
 * environment, an empty standard input, capture of output and error through onOutput, closing of
 * inherited files, timed waits, and that the wait ends with the child even when a grandchild holds
 * the output pipe open. Collector builds ProcessOptions whose callback appends each chunk to one
 * string under a mutex. It counts zero-length calls, which the tests treat as the end of output.
 */
#include "platform/process.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using platform::ProcessOptions;
using platform::RunProcess;

// Collects what a program writes, from the reader thread.
struct Collector {
    // The callback runs on the reader thread, so every field below is changed under this mutex.
    std::mutex mutex;
    std::string text;
    // The largest chunk seen, compared against the bufferSize given to Options.
    std::size_t largestChunk = 0;
    int endCalls = 0;
    // The callback captures this, so the Collector must outlive the process run it is given to.
    ProcessOptions Options(std::size_t bufferSize = 0) {
        ProcessOptions o;
        o.captureOutput = true;
        o.bufferSize = bufferSize;
        o.onOutput = [this](const char* data, std::size_t count) {
            std::lock_guard lock(mutex);
            if (count == 0) {
                ++endCalls;
            } else {
                text.append(data, count);
                largestChunk = std::max(largestChunk, count);
            }
        };
        return o;
    }
};

TEST(Process, ReportsTheExitCode) {
    // The argument list includes argv[0] explicitly as its first element.
    const auto r = RunProcess("/bin/sh", {"sh", "-c", "exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_TRUE(RunProcess("/bin/sh", {"sh", "-c", "exit 0"}).Succeeded());
}

TEST(Process, AProgramKilledBySignalHasFailed) {
    // $$ is the shell's own process id, so the shell signals itself. The result shows it did not
    // exit, and termSignal holds SIGTERM.
    const auto r = RunProcess("/bin/sh", {"sh", "-c", "kill -TERM $$"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.termSignal, SIGTERM);
    EXPECT_FALSE(r.Succeeded());
}

TEST(Process, AMissingProgramIsNotStarted) {
    const auto r = RunProcess("/nonexistent/program", {"program"});
    EXPECT_FALSE(r.started);
    // startError holds the errno of the failed start.
    EXPECT_EQ(r.startError, ENOENT);
    EXPECT_FALSE(r.Succeeded());
}

TEST(Process, AProgramIsStartedByPathNeverSearchedAlongPath) {
    // "sh" is on PATH but not in the current folder.
    const auto r = RunProcess("sh", {"sh", "-c", "exit 0"});
    EXPECT_FALSE(r.started);
}

TEST(Process, ArgumentsArriveUnchangedWithBlanksAndQuotes) {
    Collector c;
    // After -c and the script, "x" becomes $0 and is not printed. printf writes each remaining
    // argument followed by "|", so "a b", "\"q\"" and "" give a b|"q"||.
    const auto r = RunProcess(
        "/bin/sh", {"sh", "-c", "printf '%s|' \"$@\"", "x", "a b", "\"q\"", ""}, c.Options());
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(c.text, "a b|\"q\"||");
}

TEST(Process, StandardInputIsEmpty) {
    Collector c;
    // cat ends at once with no output, so its standard input is already at end of file.
    const auto r = RunProcess("/bin/cat", {"cat"}, c.Options());
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(c.text, "");
}

TEST(Process, OutputAndErrorAreDrainedInBoundedChunksAndEndedOnce) {
    Collector c;
    // The pipeline writes 200000 'a' bytes to output and then "err\n" to error. Both land in the
    // one collected text, for 200004 bytes. Each chunk is at most 4096 bytes, and the end is
    // signalled exactly once.
    const auto r =
        RunProcess("/bin/sh", {"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' a; echo err >&2"},
                   c.Options(4096));
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(c.text.size(), 200004u);
    EXPECT_EQ(c.text.substr(200000), "err\n");
    EXPECT_LE(c.largestChunk, 4096u);
    EXPECT_EQ(c.endCalls, 1);
}

TEST(Process, TheEnvironmentIsTheOneBuiltForTheChild) {
    setenv("sfxcmd", "-x ttyS0", 1);
    ProcessOptions o;
    Collector c;
    o = c.Options();
    // The child gets the current environment minus sfxcmd plus ZOR_T=v. ${sfxcmd-unset} prints
    // "unset" only when the variable is absent.
    o.environment = platform::EnvironmentWith(
        platform::EnvironmentWithout(platform::CurrentEnvironment(), "sfxcmd"), "ZOR_T", "v");
    const auto r = RunProcess("/bin/sh", {"sh", "-c", "echo \"${sfxcmd-unset} $ZOR_T\""}, o);
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(c.text, "unset v\n");
    // The parent's own environment is unchanged.
    ASSERT_NE(std::getenv("sfxcmd"), nullptr);
    EXPECT_STREQ(std::getenv("sfxcmd"), "-x ttyS0");
    unsetenv("sfxcmd");
}

TEST(Process, TheProgramInheritsNoFileOfTheCaller) {
    // A file the caller opened without close-on-exec (the caller may be any
    // part of the program, or a library) stays out of the started program.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    Collector c;
    const std::string check =
        "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && echo open || echo closed";
    const auto r = RunProcess("/bin/sh", {"sh", "-c", check}, c.Options());
    close(fd);
    ASSERT_TRUE(r.Succeeded());
    EXPECT_EQ(c.text, "closed\n");
}

TEST(Process, AWaitWithATimeLimitLeavesARunningProgramRunning) {
    platform::Process p;
    ASSERT_TRUE(p.Start("/bin/sleep", {"sleep", "60"}));
    // A timed wait returns false while the program still runs and leaves it running. After
    // SIGKILL, a wait without a limit returns true and the result records the signal.
    EXPECT_FALSE(p.Wait(20));
    EXPECT_TRUE(p.Running());
    kill(p.Pid(), SIGKILL);
    EXPECT_TRUE(p.Wait());
    EXPECT_FALSE(p.Result().Succeeded());
    EXPECT_EQ(p.Result().termSignal, SIGKILL);
}

TEST(Process, AGrandchildThatKeepsTheOutputOpenDoesNotHoldTheWait) {
    Collector c;
    // The background sleep inherits the output pipe and outlives its parent.
    const auto r = RunProcess("/bin/sh", {"sh", "-c", "sleep 300 & echo $!"}, c.Options());
    ASSERT_TRUE(r.Succeeded());
    const int pid = std::atoi(c.text.c_str());
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    EXPECT_EQ(c.endCalls, 1);
}

TEST(Process, AGrandchildThatKeepsWritingDoesNotHoldTheWait) {
    // The background writer never stops on its own (within the test's time);
    // the wait ends when the program itself has ended.
    char pidFile[] = "/tmp/process_testXXXXXX";
    // mkstemp fills in the XXXXXX and creates the file. It is closed right away because the shell
    // writes the background pid into it through $0.
    const int fd = mkstemp(pidFile);
    ASSERT_GE(fd, 0);
    close(fd);
    // A reader slower than the writer: the pipe never runs dry.
    std::atomic<int> endCalls{0};
    ProcessOptions o;
    o.captureOutput = true;
    o.bufferSize = 4096;
    // Sleeping 1 ms for each chunk makes the reader slower than yes, so output keeps arriving
    // after the shell exits.
    o.onOutput = [&endCalls](const char*, std::size_t count) {
        if (count == 0) {
            ++endCalls;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const auto r = RunProcess(
        "/bin/sh", {"sh", "-c", "timeout 120 yes & echo $! > \"$0\"; sleep 1", pidFile}, o);
    FILE* f = std::fopen(pidFile, "r");
    int pid = 0;
    if (f != nullptr) {
        EXPECT_EQ(std::fscanf(f, "%d", &pid), 1);
        std::fclose(f);
    }
    std::remove(pidFile);
    if (pid > 0) {
        // Stops the background writer, which is still running.
        kill(pid, SIGTERM);
    }
    EXPECT_TRUE(r.Succeeded());
    EXPECT_GT(pid, 0);
    EXPECT_EQ(endCalls, 1);
}

} // namespace
