/*
 * Prepares and supervises one loader run. Start checks the temporary folder, writes the block to a
 * new temporary file and builds the arguments and environment, then hands them to Work on its own
 * thread. Work runs the loader, removes the file, tells the listener and sets done_ under mutex_.
 * The GUI thread reaps the run with JoinIfDone or EndNow, and WaitForEnd clears the state for the
 * next run.
 */
#include "configurator/loader_run.h"

#include "paramset/parameter_set_writer.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <utility>

namespace zor {

namespace {

// The longest temporary folder the loader's own temporary files accept.
constexpr std::size_t kMaxTempFolder = 260;

} // namespace

std::string LoaderPath(const char* argv0) {
    return platform::FileBesideProgram(argv0, kLoaderProgramName);
}

std::vector<std::string> LoaderArguments(const std::string& loaderPath, bool autoUpdatePort,
                                         const std::string& port, const std::string& file) {
    // For example, without auto-update, with port ttyUSB0 and file /tmp/ZORab.tmp, the result is
    // [loaderPath, -z, -q, -x, ttyUSB0, /tmp/ZORab.tmp].
    std::vector<std::string> args{loaderPath, "-z", "-q"};
    if (autoUpdatePort) {
        args.emplace_back("-u");
    }
    args.emplace_back("-x");
    args.push_back(port);
    args.push_back(file);
    return args;
}

std::vector<std::string> LoaderEnvironment(std::vector<std::string> environment) {
    return platform::EnvironmentWithout(std::move(environment), "sfxcmd");
}

std::string UsableTempFolder() {
    std::string folder = platform::TempFolderWithin(kMaxTempFolder);
    if (!folder.empty() && !platform::IsFolder(folder)) {
        folder.clear();
    }
    return folder;
}

LoaderRun::~LoaderRun() {
    WaitForEnd();
}

void LoaderRun::WaitForEnd() {
    if (thread_.joinable()) {
        thread_.join();
        // Cleared after the join, so the next Start begins with no loader, no done flag and no end
        // signal left from this run.
        done_.store(false, std::memory_order_release);
        loader_.reset();
        endSignal_ = 0;
    }
}

ProgrammingStartResult LoaderRun::Start(const ProgrammingOrder& order) {
    ProgrammingStartResult result;
    if (Active()) {
        result.status = ProgrammingStart::AlreadyActive;
        return result;
    }
    if (UsableTempFolder().empty()) {
        result.status = ProgrammingStart::NoTempFolder;
        return result;
    }
    result.file = platform::CreateTempFile("ZOR", ".tmp");
    if (result.file.empty()) {
        result.status = ProgrammingStart::NoTempFile;
        return result;
    }
    // A set that is not in the file completely would be programmed as
    // whatever the file holds: such a run stops here.
    errno = 0;
    // errno is cleared before writing, so a failure that sets none is reported as EIO.
    if (!paramset::WriteParameterFile(order.block, result.file)) {
        result.error = errno != 0 ? errno : EIO;
        platform::RemoveFile(result.file);
        result.status = ProgrammingStart::WriteFailed;
        return result;
    }
    if (order.port.empty()) {
        platform::RemoveFile(result.file);
        result.status = ProgrammingStart::NoPort;
        return result;
    }
    std::vector<std::string> args =
        LoaderArguments(order.loaderPath, order.autoUpdatePort, order.port, result.file);
    // Built here, on the caller's thread: the process's own environment is
    // read once and never changed.
    std::vector<std::string> environment = LoaderEnvironment(platform::CurrentEnvironment());
    done_.store(false, std::memory_order_release);
    try {
        // The thread gets its own copies of the path, arguments, environment and file name, so
        // nothing in order has to outlive Start.
        thread_ = std::thread(&LoaderRun::Work, this, order.loaderPath, std::move(args),
                              std::move(environment), result.file);
    } catch (const std::system_error& e) {
        platform::RemoveFile(result.file);
        result.error = e.code().value();
        result.status = ProgrammingStart::NoThread;
        return result;
    }
    return result;
}

int LoaderRun::ExecuteAndWait(const std::string& path, const std::vector<std::string>& args,
                              const std::vector<std::string>& environment, int defaultExitCode,
                              platform::ProcessResult& result) {
    platform::ProcessOptions options;
    options.environment = environment;
    {
        const std::lock_guard lock(mutex_);
        if (endSignal_ != 0) {
            return defaultExitCode; // the program is being ended: no loader now
        }
        if (!loader_.emplace().Start(path, args, options)) {
            result = loader_->Result();
            return defaultExitCode;
        }
    }
    // Collected under the lock only: until then EndNow's signal can reach no
    // other program that took the loader's process number.
    loader_->AwaitEnd();
    // AwaitEnd ran without the lock, which leaves EndNow free to take it and signal the loader
    // while it runs.
    const std::lock_guard lock(mutex_);
    loader_->Wait(-1);
    result = loader_->Result();
    return result.exited ? result.exitCode : defaultExitCode;
}

void LoaderRun::Work(std::string loaderPath, std::vector<std::string> args,
                     std::vector<std::string> environment, std::string file) {
    platform::ProcessResult ended;
    // With 0 as the default, the exit code is not used here; how the loader ended reaches the
    // listener through ended.
    ExecuteAndWait(loaderPath, args, environment, 0, ended);
    platform::RemoveFile(file);
    if (listener_ != nullptr) {
        listener_->LoaderEnded(ended);
    }
    {
        // done_ is set under mutex_, so EndNow's wait_for, which checks Done under the same lock,
        // cannot miss the notification.
        const std::lock_guard lock(mutex_);
        done_.store(true, std::memory_order_release);
    }
    ended_.notify_all();
}

bool LoaderRun::EndNow(int signal, int graceMs) {
    if (!Active()) {
        return false;
    }
    std::unique_lock lock(mutex_);
    endSignal_ = signal;
    if (loader_) {
        loader_->Signal(signal);
    }
    // wait_for releases mutex_ while it waits, so Work can still reap the loader and set done_. If
    // graceMs pass without that happening, the loader is killed.
    if (!ended_.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return Done(); }) &&
        loader_) {
        loader_->Signal(SIGKILL);
    }
    // Unlocked before joining, because Work needs mutex_ to finish and joining with it held would
    // never return.
    lock.unlock();
    WaitForEnd();
    return true;
}

bool LoaderRun::JoinIfDone() {
    // Only a thread that has set done_ is joined, so this waits at most for Work's notify after
    // that point.
    if (!thread_.joinable() || !done_.load(std::memory_order_acquire)) {
        return false;
    }
    thread_.join();
    done_.store(false, std::memory_order_release);
    loader_.reset();
    return true;
}

} // namespace zor
