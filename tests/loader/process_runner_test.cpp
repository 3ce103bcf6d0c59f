/*
 * Tests the process layer's C-style calls for starting and waiting on programs. RunAndWait turns a
 * program's end, a signal or a failed start into one exit code. A redirected process passes its
 * merged output in bounded chunks to a callback and to a message function, then signals the end
 * with a zero count. Other cases cover a wait not held by a grandchild, a close that leaves the
 * program running, and null blocks. Helper builds made-up DOS and PE headers to test
 * GetExecutableKind; FindProgramPath, COMSPEC handling and the SIGCHLD restore are covered too.
 */
#include "library/byte_order.h"
#include "loader/process_runner.h"
#include "platform/child_signal.h"
#include "tests/support/within_deadline.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::WithinDeadline;
using tools::TempDir;
using tools::WriteFile;

// An ASSERT inside a void helper only returns from the helper, so a failed chmod is reported but
// the calling test keeps running.
void MakeExecutable(const std::string& path) {
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// args[0] doubles as the program path given to RunAndWait, and expected is the code it must return
// with the default 77.
struct ExitCodeRow {
    const char* name;
    std::vector<std::string> args;
    std::uint32_t expected;
};

TEST(RunAndWait, GivesTheProgramsExitCodeOrTheDefaultWhenItDidNotStart) {
    TempDir dir;
    WriteFile(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    // Clearing every execute bit makes the start itself fail, so the row must get the default 77
    // rather than the script's exit 0.
    chmod((dir / "not-executable").c_str(), 0644);
    // A program killed by a signal is reported as 128 plus the signal number, e.g. 143 for SIGTERM
    // on Linux; every start failure (missing file, no execute bit, a folder) gives the passed
    // default 77.
    const ExitCodeRow rows[] = {
        {"exits with 3", {"/bin/sh", "-c", "exit 3"}, 3},
        {"exits with 0", {"/bin/sh", "-c", "exit 0"}, 0},
        {"killed by a signal has failed", {"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {"missing program", {"/nonexistent/converter"}, 77},
        {"file without the execute bit", {dir / "not-executable"}, 77},
        {"a folder", {dir.Path()}, 77},
    };
    for (const ExitCodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t code =
            WithinDeadline([&] { return RunAndWait(row.args[0], row.args, 77); });
        EXPECT_EQ(code, row.expected);
    }
}

// Collects what the reader thread hands over.
struct Output {
    // The callback may run on another thread, so every field is read and written only under this
    // mutex.
    std::mutex mutex;
    std::string text;
    std::size_t largest = 0;
    int ends = 0;
    static void Callback(void* self, const char* data, std::uint32_t count) {
        auto* out = static_cast<Output*>(self);
        std::lock_guard lock(out->mutex);
        // A zero count is the end signal and carries no data; ends counts these so a test can
        // demand exactly one.
        if (count == 0) {
            ++out->ends;
        } else {
            out->text.append(data, count);
            // largest records the biggest single chunk, which the test holds to the buffer size
            // passed at start.
            out->largest = std::max<std::size_t>(out->largest, count);
        }
    }
};

// 70000 bytes through a 1000-byte buffer need at least 70 chunks. Stderr's "err\n" must arrive
// after all of stdout, in the same stream, for both the function-pointer callback and the message
// lambda.
TEST(RedirectedProcess, HandsOverAllOutputInChunksOfAtMostTheBufferAndThenAnEnd) {
    Output callback;
    Output window;
    // More than the buffer waits at once, and the program ends right after
    // writing, so part of it is still in the pipe when it has ended.
    s_RedirectedProcess* p = StartRedirectedProcess(
        "/bin/sh", {"sh", "-c", "head -c 70000 /dev/zero | tr '\\0' x; echo err >&2"},
        &Output::Callback, &callback,
        [&window](std::uint32_t message, std::string chunk, std::uint32_t count) {
            EXPECT_EQ(message, 0x401u);
            // The lambda receives its own copy of the chunk, whose length must agree with count,
            // including the empty end chunk.
            EXPECT_EQ(chunk.size(), count);
            Output::Callback(&window, chunk.data(), count);
        },
        0x401, 1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(WithinDeadline([&] { return WaitRedirectedProcess(p, kInfinite); }), kWaitObject0);
    // Starts non-zero so that a call returning true without writing cannot pass as exit code 0.
    std::uint32_t code = 1;
    EXPECT_TRUE(GetRedirectedExitCode(p, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(CloseRedirectedProcess(p));

    for (Output* out : {&callback, &window}) {
        EXPECT_EQ(out->text, std::string(70000, 'x') + "err\n");
        EXPECT_LE(out->largest, 1000u);
        EXPECT_EQ(out->ends, 1);
    }
}

TEST(RedirectedProcess, AChildLeftHoldingTheOutputDoesNotHoldTheWait) {
    TempDir dir;
    const std::string pidFile = dir / "pid";
    // The grandchild keeps the output pipe open for a minute.
    const std::uint32_t code = WithinDeadline([&] {
        return RunAndWait("/bin/sh", {"sh", "-c", "sleep 60 & echo $! > '" + pidFile + "'; exit 4"},
                          77);
    });
    EXPECT_EQ(code, 4u);
    const std::string pid = tools::ReadFile(pidFile);
    ASSERT_FALSE(pid.empty());
    // std::stoi ignores the trailing newline from echo; the grandchild is killed here so it does
    // not outlive the test.
    kill(std::stoi(pid), SIGKILL);
}

TEST(RedirectedProcess, ClosingDoesNotEndAProgramThatIsStillRunning) {
    s_RedirectedProcess* p =
        StartRedirectedProcess("/bin/sleep", {"sleep", "60"}, nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(p, nullptr);
    const pid_t pid = p->process.Pid();
    // A zero timeout on a running program must report a timeout, and its exit code reads as
    // kStillActive.
    EXPECT_EQ(WaitRedirectedProcess(p, 0), kWaitTimeout);
    std::uint32_t code = 0;
    EXPECT_TRUE(GetRedirectedExitCode(p, &code));
    EXPECT_EQ(code, kStillActive);
    EXPECT_TRUE(CloseRedirectedProcess(p));
    // kill with signal 0 only probes whether the process exists; the test then kills and reaps it
    // itself.
    EXPECT_EQ(kill(pid, 0), 0) << "the program was ended";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(RedirectedProcess, ANullBlockIsRefused) {
    std::uint32_t code = 0;
    // Each call must reject a null block without touching it: the wait reports kWaitAbandoned and
    // the others return false.
    EXPECT_EQ(WaitRedirectedProcess(nullptr, 0), kWaitAbandoned);
    EXPECT_FALSE(GetRedirectedExitCode(nullptr, &code));
    EXPECT_FALSE(CloseRedirectedProcess(nullptr));
}

// Made-up executables: a DOS header whose new-header offset points at 64.
std::string MzFile(const std::string& newHeader) {
    // The 64-byte DOS header stores 64 at offset 60, so the new header begins right where this
    // header ends; an empty newHeader leaves that offset pointing at the end of the file.
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 60, 64);
    return bytes + newHeader;
}

std::string PeHeader(std::uint16_t characteristics, std::uint16_t subsystem,
                     std::size_t optionalSize = 224) {
    // Signature, then a 20-byte file header with characteristics at offset 18, then an optional
    // header whose subsystem sits at offset 68.
    std::string h("PE\0\0", 4);
    std::string file(20, '\0');
    PutU16(reinterpret_cast<std::uint8_t*>(file.data()) + 18, characteristics);
    std::string optional(optionalSize, '\0');
    // Below 70 bytes there is no room for the subsystem field, so it stays absent.
    if (optionalSize >= 70) {
        PutU16(reinterpret_cast<std::uint8_t*>(optional.data()) + 68, subsystem);
    }
    return h + file + optional;
}

// The kind comes from the header bytes alone: a 100-byte optional header still holding subsystem 3
// gives 5, not 13. Files shorter than the 64-byte DOS header give 0.
TEST(ExecutableKind, ReadsTheHeadersOfTheFile) {
    TempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
        std::uint32_t kind;
    } rows[] = {
        {"DOS program", MzFile(""), 1},
        {"DOS program with an unknown signature", MzFile("LE\0\0"), 1},
        {"16-bit Windows program", MzFile(std::string("NE\0\0", 4)), 3},
        {"16-bit signature cut short", MzFile("NE"), 1},
        {"console program", MzFile(PeHeader(2, 3)), 13},
        {"GUI program", MzFile(PeHeader(0x102, 2)), 21},
        {"library without the image flag", MzFile(PeHeader(0x2000, 2)), 5},
        {"image of another subsystem", MzFile(PeHeader(2, 1)), 5},
        {"image with a short optional header", MzFile(PeHeader(2, 3, 100)), 5},
        {"short file", std::string("MZ") + std::string(40, '\0'), 0},
        {"ELF program",
         "\x7f"
         "ELF" +
             std::string(100, '\0'),
         0},
        {"script", "#!/bin/sh\necho hello, this is a script long enough to be read whole\n", 0},
        {"empty file", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(dir / "program", row.bytes);
        EXPECT_EQ(GetExecutableKind(dir / "program"), row.kind);
    }
    // A new-header offset far beyond the file's end: a DOS program.
    std::string far = MzFile("");
    // An offset pointing past the end must fall back to a plain DOS program instead of reading
    // beyond the file.
    PutU32(reinterpret_cast<std::uint8_t*>(far.data()) + 60, 0xFFFFFFF0u);
    WriteFile(dir / "far", far);
    EXPECT_EQ(GetExecutableKind(dir / "far"), 1u);
}

TEST(ExecutableKind, IsZeroForWhatIsNoRegularFileAndNeverWaitsOnAPipe) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Opening a FIFO for reading could block with no writer, so the call must return 0 within the
    // deadline.
    EXPECT_EQ(WithinDeadline([&] { return GetExecutableKind(dir / "fifo"); }), 0u);
    EXPECT_EQ(GetExecutableKind(dir.Path()), 0u);
    EXPECT_EQ(GetExecutableKind(dir / "missing"), 0u);
    EXPECT_EQ(GetExecutableKind("/dev/null"), 0u);
}

// The third argument caps the program word's length: 10 is too short for the spaced path. On
// failure the output string must be left exactly as it was.
TEST(FindProgramPath, TakesTheFirstWordQuotedOrBare) {
    TempDir dir;
    const std::string spaced = dir / "my tools";
    WriteFile(spaced + "/conv", "#!/bin/sh\n");
    MakeExecutable(spaced + "/conv");
    WriteFile(dir / "plain", "#!/bin/sh\n");
    chmod((dir / "plain").c_str(), 0644);
    WriteFile(dir / "conv.exe", "#!/bin/sh\n");
    MakeExecutable(dir / "conv.exe");

    struct Row {
        std::string commandLine;
        bool found;
        std::string path;
    } rows[] = {
        {"\"" + spaced + "/conv\" \"a b\" c", true, spaced + "/conv"},
        {"   \"" + spaced + "/conv\"", true, spaced + "/conv"},
        {spaced + "/conv", false, ""}, // a bare word ends at the blank
        {"sh -c exit", true, "/bin/sh"},
        {"\"sh\"", true, "/bin/sh"},
        {dir / "plain", false, ""},              // not executable
        {dir / "conv", false, ""},               // no extension is added
        {"no-such-program-anywhere", false, ""}, // not on PATH
        {"", false, ""},
        {"\"\"", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        std::string path = "unchanged";
        // ASSERT here stops the whole test at the first row whose found flag is wrong.
        ASSERT_EQ(FindProgramPath(row.commandLine, path, 260), row.found);
        if (row.found) {
            // sh may live in /usr/bin on a merged file system.
            EXPECT_TRUE(std::filesystem::equivalent(path, row.path)) << path;
        } else {
            EXPECT_EQ(path, "unchanged");
        }
    }
    std::string path;
    EXPECT_FALSE(FindProgramPath("\"" + spaced + "/conv\"", path, 10)); // the word is too long
}

TEST(CommandInterpreter, IsComspecWhenItOpensElseTheShell) {
    TempDir dir;
    WriteFile(dir / "interp", "#!/bin/sh\n");
    struct Row {
        const char* comspec; // null: unset
        std::uint32_t flags;
        std::vector<std::string> words;
    } rows[] = {
        {nullptr, kUseComspec | kAppendRunFlag, {"/bin/sh", "-c"}},
        {"", kUseComspec, {"/bin/sh"}},
        {"/nonexistent/cmd", kUseComspec | kAppendRunFlag, {"/bin/sh", "-c"}},
        {nullptr, 0, {"/bin/sh"}},
    };
    // The old value is restored only if one was set; otherwise the unsetenv below leaves COMSPEC
    // unset afterwards.
    const char* saved = std::getenv("COMSPEC");
    const std::string savedText = saved != nullptr ? saved : "";
    for (const Row& row : rows) {
        if (row.comspec != nullptr) {
            setenv("COMSPEC", row.comspec, 1);
        } else {
            unsetenv("COMSPEC");
        }
        std::vector<std::string> words;
        EXPECT_TRUE(GetCommandInterpreter(words, 270, row.flags));
        EXPECT_EQ(words, row.words);
    }
    // The file is never made executable, yet it is taken, so COMSPEC only has to name a file that
    // opens.
    const std::string interp = dir / "interp";
    setenv("COMSPEC", interp.c_str(), 1);
    std::vector<std::string> words;
    EXPECT_TRUE(GetCommandInterpreter(words, 270, kUseComspec | kAppendRunFlag));
    EXPECT_EQ(words, (std::vector<std::string>{interp, "-c"}));
    // With flags 0 the variable is not looked at.
    EXPECT_TRUE(GetCommandInterpreter(words, 270, 0));
    EXPECT_EQ(words, (std::vector<std::string>{"/bin/sh"}));
    // The path and its flag must fit: "/bin/sh" is 7 characters.
    unsetenv("COMSPEC");
    EXPECT_TRUE(GetCommandInterpreter(words, 11, kAppendRunFlag));
    EXPECT_FALSE(GetCommandInterpreter(words, 10, kAppendRunFlag));
    if (saved != nullptr) {
        setenv("COMSPEC", savedText.c_str(), 1);
    }
}

TEST(RedirectedProcess, ADosProgramRunsThroughTheInterpreterWithItsWholeCommandLine) {
    TempDir dir;
    const std::string dos = dir / "old prog.exe";
    WriteFile(dos, MzFile(""));
    MakeExecutable(dos);
    // A stand-in interpreter that reports the words it was given.
    const std::string interp = dir / "interp";
    WriteFile(interp, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    MakeExecutable(interp);
    // COMSPEC is unset right after the start, so it must be read during StartRedirectedProcess.
    setenv("COMSPEC", interp.c_str(), 1);

    Output out;
    // The MZ-only file is detected as kind 1 and run through the interpreter, not executed
    // directly.
    s_RedirectedProcess* p =
        StartRedirectedProcess(dos, {dos, "a b", "it's"}, &Output::Callback, &out, nullptr, 0, 0);
    unsetenv("COMSPEC");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isDos);
    EXPECT_EQ(p->kind, 1u);
    WithinDeadline([&] { return WaitRedirectedProcess(p, kInfinite); });
    CloseRedirectedProcess(p);
    // The shell's own quoting carries every word through unchanged.
    EXPECT_EQ(out.text, "[-c]['" + dos + "' 'a b' 'it'\\''s']");
}

TEST(RedirectedProcess, ChildrensExitCodesSurviveAnInheritedIgnoredChildSignal) {
    // A parent that started us with SIGCHLD ignored would make the system
    // reap our children at once; start-up gives the signal back its default.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // In the child, SIGCHLD is ignored and then restored, so RunAndWait can still collect exit
    // code 3.
    if (pid == 0) {
        signal(SIGCHLD, SIG_IGN);
        platform::RestoreDefaultChildSignal();
        const std::uint32_t code = RunAndWait("/bin/sh", {"sh", "-c", "exit 3"}, 77);
        // _exit skips atexit handlers and stdio flushing, so the forked child does not run the
        // test framework's shutdown a second time.
        _exit(code == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
