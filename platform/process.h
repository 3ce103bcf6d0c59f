// Starting a program and waiting for it. A program is started by its path
// (never searched along PATH) with an argument vector (never a quoted
// command string), standard input from /dev/null, no other file of the
// caller than standard output and error, and an environment that
// the caller builds explicitly. Its standard output and standard error
// either stay the caller's or go through a pipe that a reader thread drains
// while the program runs.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace platform {

// Every "NAME=value" entry of this process's environment, in order.
std::vector<std::string> CurrentEnvironment();

// The environment without the variable name (compared exactly); the parent's
// own environment is never changed.
std::vector<std::string> EnvironmentWithout(std::vector<std::string> environment,
                                            const std::string& name);

// The environment with name set to value (replacing an earlier entry).
std::vector<std::string> EnvironmentWith(std::vector<std::string> environment,
                                         const std::string& name, const std::string& value);

// Receives each chunk of the program's output on the reader thread, and a
// count of 0 once when the output has ended.
using OutputCallback = std::function<void(const char* data, std::size_t count)>;

struct ProcessOptions {
    // The program's whole environment; unset: a copy of this process's.
    std::optional<std::vector<std::string>> environment;
    // Standard output and standard error into a pipe drained by a reader
    // thread (the output is dropped when no callback is given).
    bool captureOutput = false;
    OutputCallback onOutput;
    // Largest chunk handed to the callback; 0 means 65536.
    std::size_t bufferSize = 0;
};

// How a program ended.
struct ProcessResult {
    bool started = false;
    int startError = 0;  // errno of a failed start
    bool exited = false; // ended through exit(); false when killed by a signal
    int exitCode = -1;   // valid when exited
    int termSignal = 0;  // the signal that killed it
    // Started, ended normally and returned 0. A program killed by a signal
    // has failed, whatever it wrote before.
    bool Succeeded() const { return started && exited && exitCode == 0; }
};

class Process {
public:
    Process() = default;
    // Joins the reader thread. A program that was never waited for keeps
    // running; it is not killed.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts path with the arguments args (args[0] is the program's own
    // name as it sees it; empty args give {path}). False when it could not
    // be started; StartError() then tells why.
    bool Start(const std::string& path, const std::vector<std::string>& args,
               const ProcessOptions& options = {});

    // Waits until the program has ended and all its captured output has
    // reached the callback. timeoutMs < 0 waits without limit. False when
    // the time ran out (the program still runs) or nothing was started.
    bool Wait(int timeoutMs = -1);

    // Asks a running program to end (SIGTERM), kills it when it is still
    // running graceMs later, and waits for it. True once it has ended.
    bool Terminate(int graceMs);

    // Blocks until the program has ended, without collecting it (Wait does
    // that): until then its process id stays its own, so Signal cannot reach
    // another program that took the number. False when nothing was started.
    // Only reads what Start wrote, so one thread may block here while
    // another calls Signal, as long as Signal and Wait never overlap.
    bool AwaitEnd() const;

    // Sends signal to the program unless it was collected by Wait (a program
    // that has ended but was not yet collected takes it harmlessly). False
    // when nothing was started, it was collected, or the signal could not be
    // sent.
    bool Signal(int signal) const;

    bool Running() const { return pid_ > 0 && !ended_; }
    pid_t Pid() const { return pid_; }
    int StartError() const { return startError_; }
    // The result after Wait returned true (started and ended), or the start
    // failure.
    const ProcessResult& Result() const { return result_; }

private:
    void ReadOutput();
    void FinishReader();

    pid_t pid_ = -1;
    bool ended_ = false;
    int startError_ = 0;
    int outputFd_ = -1; // read end of the output pipe
    int wakeRead_ = -1; // tells the reader that the program has ended
    int wakeWrite_ = -1;
    std::size_t bufferSize_ = 65536;
    OutputCallback onOutput_;
    std::thread reader_;
    ProcessResult result_;
};

// Starts the program, waits without limit and returns how it ended.
ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

} // namespace platform
