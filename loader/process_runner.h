// Running a helper program hidden, with its output redirected, and waiting
// for it: how the wizard runs its parameter-set converter.
//
// A program is started by its path with an argument vector (never a quoted
// command string); its standard input is /dev/null, its standard output and
// standard error go through one pipe that a reader thread drains while it
// runs, and it inherits no other file of this process. The reader hands
// each chunk of output (at most the buffer size) to a callback and, copied,
// to a window, and ends with a count of 0.
//
// The program is classified first: a DOS program (a file with the MZ
// signature and neither an NE nor a PE header) runs through the command
// interpreter ($COMSPEC when it names a file that opens, else /bin/sh) with
// the interpreter's "-c" and the program's command line. ELF programs and
// scripts run directly.
#pragma once

#include "platform/process.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Kinds of executable file, a bit set.
enum : std::uint32_t {
    ekMz = 1,      // the MZ signature
    ekNe = 2,      // a 16-bit Windows program
    ekPe = 4,      // a 32-bit Windows image
    ekConsole = 8, // PE console subsystem
    ekGui = 16,    // PE GUI subsystem
};

// Results of WaitRedirectedProcess.
inline constexpr std::uint32_t kWaitObject0 = 0;     // the program has ended
inline constexpr std::uint32_t kWaitAbandoned = 128; // no program (a null block)
inline constexpr std::uint32_t kWaitTimeout = 258;   // still running when the time ran out
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
// The exit code of a program that has not ended.
inline constexpr std::uint32_t kStillActive = 259;
// Flags of GetCommandInterpreter.
inline constexpr std::uint32_t kUseComspec = 1;    // $COMSPEC may name the interpreter
inline constexpr std::uint32_t kAppendRunFlag = 2; // the interpreter's "-c" follows it

// Receives each chunk of output on the reader thread, and a count of 0 once
// at the end.
using RedirectedOutputCallback = void (*)(void* userData, const char* data, std::uint32_t count);
// A window that wants the output: called on the reader thread with a copy
// of each chunk and, at the end, an empty text; it queues them to the
// window's own thread (the reader does not wait for the window).
using RedirectedOutputWindow =
    std::function<void(std::uint32_t message, std::string chunk, std::uint32_t count)>;

// One started program, owned by the caller from StartRedirectedProcess
// until CloseRedirectedProcess.
struct s_RedirectedProcess {
    platform::Process process;
    std::uint32_t bufferSize = 65536;
    RedirectedOutputCallback callback = nullptr;
    void* userData = nullptr;
    RedirectedOutputWindow window;
    std::uint32_t message = 0;
    bool isDos = false;
    std::uint32_t kind = 0; // GetExecutableKind of the program found
};

// Starts program with args (args[0] names the program as the command line's
// first word does; empty args give {program}). bufferSize 0 means 65536.
// Null when it could not be started.
s_RedirectedProcess* StartRedirectedProcess(const std::string& program,
                                            const std::vector<std::string>& args,
                                            RedirectedOutputCallback callback, void* userData,
                                            RedirectedOutputWindow window, std::uint32_t message,
                                            std::uint32_t bufferSize);

// Hands one chunk of output (count 0: the end) to the block's callback and
// window. The reader thread calls it.
void RedirectedOutputThread(s_RedirectedProcess* block, const char* data, std::uint32_t count);

// Waits up to ms milliseconds (kInfinite: without limit) for the program to
// end: kWaitObject0 when it has, kWaitTimeout when not; kWaitAbandoned for a
// null block.
std::uint32_t WaitRedirectedProcess(s_RedirectedProcess* block, std::uint32_t ms);

// The program's exit code: kStillActive while it runs; a program killed by
// a signal has failed with 128 plus the signal's number. False for a null
// block or result.
bool GetRedirectedExitCode(s_RedirectedProcess* block, std::uint32_t* exitCode);

// Stops the reader once no output waits, and frees the block. The program is
// never killed: one that was not waited for goes on running. False for null.
bool CloseRedirectedProcess(s_RedirectedProcess* block);

// Starts the program, waits for it without limit and returns its exit code,
// or defaultCode when it could not be started. Its output is dropped. A
// termination signal caught meanwhile (platform/termination_signal.h) ends
// the wait and the program (SIGTERM, then SIGKILL after two seconds).
std::uint32_t RunAndWait(const std::string& program, const std::vector<std::string>& args,
                         std::uint32_t defaultCode);

// The program named by the first word of commandLine (in double quotes, or
// up to the first blank), found as given when it holds a "/" or else along
// $PATH; only executable regular files count and no extension is added.
// False when the word or the path found has size characters or more.
bool FindProgramPath(const std::string& commandLine, std::string& path, std::uint32_t size);

// The same for one program name (a path when it holds a "/").
bool FindProgramFile(const std::string& name, std::string& path, std::uint32_t size);

// The kind of the executable file at path (ekMz, ekNe, ...); 0 for a file
// that cannot be opened for reading, is no regular file, is shorter than 64
// bytes or lacks the MZ signature (ELF programs and scripts among them).
std::uint32_t GetExecutableKind(const std::string& path);

// The same from a reader of the file's bytes: read(offset, buffer, count)
// returns how many bytes it gave (fewer at the end of the file).
using ReadAt = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t count)>;
std::uint32_t ExecutableKindOf(const ReadAt& read);

// The command interpreter as the first words of an argument vector:
// $COMSPEC with kUseComspec when it names a file that opens, else /bin/sh;
// kAppendRunFlag adds "-c". False when none is found or its path with the
// flag does not fit size characters.
bool GetCommandInterpreter(std::vector<std::string>& words, std::uint32_t size,
                           std::uint32_t flags);

// True when path opens for reading (without waiting on a pipe).
bool FileCanBeOpened(const std::string& path);
