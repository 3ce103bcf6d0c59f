// zor::LoaderRun, programming a box through TORVIK without the window: the
// parameter set is written into a temporary parameter-set file, "torvik.bin"
// from ZOR's folder is started on the port and that file, and a thread of
// its own waits for it and removes the file again. The window locks itself
// while a run is active and unlocks when the run reports done at its next
// timer tick.
#pragma once

#include "paramset/parameter_block.h"
#include "platform/process.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zor {

// The loader's name beside ZOR.
inline constexpr char kLoaderProgramName[] = "torvik.bin";

// Why a run did not start. The window shows the messages.
enum class ProgrammingStart {
    Started,
    NoTempFolder,  // text 1200
    NoTempFile,    // text 1201
    WriteFailed,   // the system's text, caption the file's name
    NoPort,        // silent
    NoThread,      // silent
    AlreadyActive, // silent
};

struct ProgrammingStartResult {
    ProgrammingStart status = ProgrammingStart::Started;
    int error = 0;    // errno of a failed write or thread start
    std::string file; // the temporary file (gone again unless Started)
};

// What the run reports while it goes on. Called on the programming thread.
class LoaderListener {
public:
    virtual ~LoaderListener() = default;
    // TORVIK has ended (or could not be started: result.started false) and
    // the temporary file has been removed; the done flag is set right after.
    virtual void LoaderEnded(const platform::ProcessResult& result) = 0;
};

// The loader beside ZOR: in the folder of ZOR as invoked when it is there,
// else beside ZOR's real path (a package's link in /usr/bin).
std::string LoaderPath(const char* argv0);

// The loader's argument vector: [loader, -z, -q, (-u,) -x, port, file].
std::vector<std::string> LoaderArguments(const std::string& loaderPath, bool autoUpdatePort,
                                         const std::string& port, const std::string& file);

// The loader's environment: environment without "sfxcmd", so that TORVIK
// does not take ZOR's package command line for its own.
std::vector<std::string> LoaderEnvironment(std::vector<std::string> environment);

// The temporary folder when one can be used: $TMPDIR or /tmp, an absolute
// path shorter than 260 bytes naming an existing folder; empty otherwise.
std::string UsableTempFolder();

// What a run needs, filled completely before its thread starts.
struct ProgrammingOrder {
    paramset::ParameterBlock block{};
    std::string port;            // the port box's text
    bool autoUpdatePort = false; // ZOR's port auto-update switch
    // LoaderPath of ZOR's own path. It has no length bound of its own: a
    // path the system cannot start (longer than it takes) counts as a
    // loader that cannot be started. The temporary file's path stays short
    // (UsableTempFolder), far below the longest entry TORVIK takes.
    std::string loaderPath;
};

// One run at a time. The GUI thread calls Start and, at every timer tick,
// JoinIfDone; only the programming thread sets the done flag.
class LoaderRun {
public:
    explicit LoaderRun(LoaderListener* listener = nullptr) : listener_(listener) {}
    // Waits for a run that is still active (TORVIK is not ended by it).
    ~LoaderRun();
    LoaderRun(const LoaderRun&) = delete;
    LoaderRun& operator=(const LoaderRun&) = delete;

    // Writes the set into a new temporary file "ZOR*.tmp" (mode 0600) and
    // starts the thread that runs the loader on it. Anything but Started
    // leaves no file and no thread behind.
    ProgrammingStartResult Start(const ProgrammingOrder& order);

    // A run's thread exists (running or finished and not yet joined).
    bool Active() const { return thread_.joinable(); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Joins a finished thread and clears the flag; true when a run ended here.
    bool JoinIfDone();
    // Waits until an active run has ended and joins its thread.
    void WaitForEnd();

    // Ends an active run now, for a program that is being ended itself:
    // passes signal on to the loader (one that has not started yet is not
    // started), kills it when it is still running graceMs later, and joins
    // the thread once the temporary file is gone. True when a run was
    // active.
    bool EndNow(int signal, int graceMs);

private:
    void Work(std::string loaderPath, std::vector<std::string> args,
              std::vector<std::string> environment, std::string file);
    // Starts the program and waits for it without a time limit of its own
    // (EndNow may end it); its exit code, or defaultExitCode when it could
    // not be started or was killed by a signal. result receives how it
    // ended.
    int ExecuteAndWait(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, int defaultExitCode,
                       platform::ProcessResult& result);

    LoaderListener* listener_;
    std::thread thread_;
    std::atomic<bool> done_{false};

    // The loader while it runs. The programming thread starts and collects
    // it; EndNow signals it from the GUI thread. Both hold the lock for it.
    std::mutex mutex_;
    std::condition_variable ended_; // done_ was set (under the lock)
    std::optional<platform::Process> loader_;
    int endSignal_ = 0; // EndNow's signal, 0 until it came
};

} // namespace zor
