/*
 * Starts a program with posix_spawn and follows it until it is collected. Start builds argv and
 * envp from strings it owns, and when output is captured it opens an output pipe and a wake pipe
 * and starts a reader thread running ReadOutput. Wait, which Terminate also uses, reaps the child
 * with waitpid and records how it ended in result_. FinishReader then writes the wake byte so the
 * reader drains what remains and stops, and joins the thread. AwaitEnd and Signal only read pid_
 * and ended_.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's environment array, read by CurrentEnvironment; declared here because the standard
// headers are not required to declare it.
extern char** environ;

namespace platform {

namespace {

// Sets fd to -1 after closing, so a later call from the destructor or from the next Start does
// nothing.
void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// A pipe holds at most 1 MiB unless its owner enlarges it (fs.pipe-max-size).
constexpr std::size_t kMaxPipeDrain = 1024 * 1024;

// Matches only the whole variable name: for name PATH, "PATH=/bin" matches, while "PATHS=x" and a
// bare "PATH" do not. The size check keeps the '=' index in range.
bool NameMatches(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
}

// Pointers into the texts' own buffers, followed by the null that posix_spawn needs. texts must
// stay alive and unresized while the result is used, which is why Start keeps argTexts and
// envTexts until after posix_spawn.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    return env;
}

std::vector<std::string> EnvironmentWithout(std::vector<std::string> environment,
                                            const std::string& name) {
    std::erase_if(environment, [&](const std::string& e) { return NameMatches(e, name); });
    return environment;
}

// Removing before appending means a repeated call replaces the entry, so the program sees one
// entry for name.
std::vector<std::string> EnvironmentWith(std::vector<std::string> environment,
                                         const std::string& name, const std::string& value) {
    environment = EnvironmentWithout(std::move(environment), name);
    environment.push_back(name + "=" + value);
    return environment;
}

// The reader thread uses this object's descriptors and callback, so it is woken and joined before
// the members go away.
Process::~Process() {
    FinishReader();
    CloseFd(wakeWrite_);
}

bool Process::Start(const std::string& path, const std::vector<std::string>& args,
                    const ProcessOptions& options) {
    // A started program not yet collected keeps the object busy, since starting another would lose
    // its pid. After Wait or a failed start, the object can be reused.
    if (pid_ > 0 && !ended_) {
        startError_ = EBUSY;
        return false;
    }
    FinishReader();
    CloseFd(wakeWrite_);
    pid_ = -1;
    ended_ = false;
    result_ = ProcessResult{};
    startError_ = 0;

    // With empty args the program sees its own path as argv[0].
    std::vector<std::string> argTexts = args.empty() ? std::vector<std::string>{path} : args;
    std::vector<std::string> envTexts =
        options.environment ? *options.environment : CurrentEnvironment();
    std::vector<char*> argv = CStrings(argTexts);
    std::vector<char*> envp = CStrings(envTexts);

    int out[2] = {-1, -1};
    int wake[2] = {-1, -1};
    if (options.captureOutput) {
        // Both pipes are close-on-exec. The child gets out[1] only through the dup2 actions, whose
        // copies lack that flag.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
            startError_ = errno;
            CloseFd(out[0]);
            CloseFd(out[1]);
            result_.startError = startError_;
            return false;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Standard input comes from /dev/null, so the program never reads the caller's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.captureOutput) {
        // Output and error share one pipe, so their chunks reach the callback in the order they
        // were written.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    }
    // Only standard input, output and error reach the program: a file that
    // some part of this process opened without close-on-exec stays here.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The program starts with no signal blocked and with default handling of
    // the signals a caller commonly ignores.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's write end is closed even on success; while it stayed open, the reader could
    // never see the output end.
    CloseFd(out[1]);
    if (rc != 0) {
        startError_ = rc;
        result_.startError = rc;
        CloseFd(out[0]);
        CloseFd(wake[0]);
        CloseFd(wake[1]);
        return false;
    }
    pid_ = pid;
    result_.started = true;
    if (options.captureOutput) {
        outputFd_ = out[0];
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        // Non-blocking, so the drain after the wake byte stops at an empty pipe instead of waiting
        // on a grandchild that still holds the write end.
        fcntl(outputFd_, F_SETFL, fcntl(outputFd_, F_GETFL) | O_NONBLOCK);
        bufferSize_ = options.bufferSize == 0 ? 65536 : options.bufferSize;
        onOutput_ = options.onOutput;
        reader_ = std::thread([this] { ReadOutput(); });
    }
    return true;
}

// Runs on the reader thread. It waits on the output pipe and the wake pipe together, and always
// ends with one call to the callback with count 0.
void Process::ReadOutput() {
    std::vector<char> buffer(bufferSize_);
    // Reads what waits now; false once the output has ended.
    auto readChunk = [&]() -> int {
        // Gives 1 after a chunk, 0 when nothing waits (EAGAIN) or the read was interrupted, and -1
        // at end of output (read gives 0) or on any other error.
        const ssize_t n = read(outputFd_, buffer.data(), buffer.size());
        if (n > 0) {
            if (onOutput_) {
                onOutput_(buffer.data(), static_cast<std::size_t>(n));
            }
            return 1;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return 0;
        }
        return -1; // end of output or a broken pipe
    };
    // After the program has ended, at most this much more is taken: all the
    // program wrote (a pipe holds less), but never without end from a
    // grandchild that keeps writing into the inherited pipe.
    const std::size_t drainChunks = (kMaxPipeDrain + buffer.size() - 1) / buffer.size();
    // drainChunks rounds up: the default 65536-byte buffer gives 1048576 / 65536 = 16 reads, and a
    // 1000-byte buffer gives 1049.
    for (;;) {
        pollfd fds[2] = {{outputFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Timeout -1 blocks until output arrives, the pipe ends, or the wake byte comes.
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The wake pipe is checked first, so after Wait the loop ends even while output keeps
        // arriving.
        if (fds[1].revents != 0) {
            // The program has ended (or the owner stops waiting): take what
            // is still in the pipe, then end. A grandchild that keeps the
            // pipe open cannot hold the reader.
            for (std::size_t i = 0; i < drainChunks && readChunk() > 0; ++i) {
            }
            break;
        }
        // A hang-up also sets revents; the read then gives 0 and the loop ends.
        if (fds[0].revents != 0 && readChunk() < 0) {
            break;
        }
    }
    if (onOutput_) {
        onOutput_(buffer.data(), 0);
    }
}

void Process::FinishReader() {
    // One byte in the wake pipe makes poll return even while the program's output is still open.
    // The byte is never read; its pipe closes with wakeRead_.
    if (reader_.joinable()) {
        const char byte = 1;
        while (write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    // Closed only after the join, so the reader never polls a closed descriptor.
    CloseFd(outputFd_);
    CloseFd(wakeRead_);
}

// After SIGKILL, Wait(-1) blocks until waitpid collects the child.
bool Process::Terminate(int graceMs) {
    if (pid_ <= 0) {
        return false;
    }
    if (ended_) {
        return true;
    }
    kill(pid_, SIGTERM);
    if (Wait(graceMs)) {
        return true;
    }
    kill(pid_, SIGKILL);
    return Wait(-1);
}

bool Process::AwaitEnd() const {
    if (pid_ <= 0) {
        return false;
    }
    siginfo_t info{};
    int r = 0;
    do {
        // WNOWAIT leaves the child waitable, so Wait can still collect its status, and its pid
        // stays reserved for Signal.
        r = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    return r == 0 || errno == ECHILD; // ECHILD: collected already
}

bool Process::Signal(int signal) const {
    return pid_ > 0 && !ended_ && kill(pid_, signal) == 0;
}

bool Process::Wait(int timeoutMs) {
    if (pid_ <= 0) {
        return false;
    }
    if (ended_) {
        return true;
    }
    int status = 0;
    pid_t r = 0;
    if (timeoutMs < 0) {
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
    } else {
        // Polls with WNOHANG and sleeps at most 5 ms, or the time left: with timeoutMs 12 the
        // sleeps are about 5, 5 and 2 ms before it returns false.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            r = waitpid(pid_, &status, WNOHANG);
            // r == 0 means the program still runs, and EINTR retries; any other result, including
            // an error, ends the loop.
            if (r != 0 && !(r < 0 && errno == EINTR)) {
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) {
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    // ended_ is set even when waitpid failed; result_ then keeps exited false and termSignal 0.
    ended_ = true;
    if (r == pid_ && WIFEXITED(status)) {
        result_.exited = true;
        result_.exitCode = WEXITSTATUS(status);
    } else if (r == pid_ && WIFSIGNALED(status)) {
        result_.termSignal = WTERMSIG(status);
    }
    // The reader stops only after the program is collected, so its drain takes what the program
    // wrote before it ended.
    FinishReader();
    CloseFd(wakeWrite_);
    return true;
}

ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
    Process p;
    if (p.Start(path, args, options)) {
        // A failed start skips Wait; the result then carries started false and the start error.
        p.Wait(-1);
    }
    return p.Result();
}

} // namespace platform
