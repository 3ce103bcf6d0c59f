// ZOR's run of TORVIK (zor::LoaderRun) without the window: the temporary parameter-set file,
// the loader's arguments and environment, waiting for it on a thread of its
// own and removing the file afterwards. A small shell script stands in for
// torvik.bin and records what it was given.
#include "configurator/loader_run.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "platform/paths.h"
#include "tests/configurator/recording_loader.h"
#include "tests/configurator/run_files.h"
#include "tests/support/scoped_env.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"
#include "tools/zor_deadline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using tools::TempDir;
using zor::ProgrammingStart;
using zor_test::kRecordingLoader;

class Recorder : public zor::LoaderListener {
public:
    void LoaderEnded(const platform::ProcessResult& result) override {
        std::lock_guard lock(mutex_);
        results_.push_back(result);
    }
    std::vector<platform::ProcessResult> Results() {
        std::lock_guard lock(mutex_);
        return results_;
    }

private:
    std::mutex mutex_;
    std::vector<platform::ProcessResult> results_;
};

class LoaderRunTest : public ::testing::Test {
protected:
    LoaderRunTest() {
        paramset::InitParameterBlock(order.block);
        order.block.CylinderCount = 2;
        paramset::SetComment(order.block, "Road bike");
        order.port = "ttyUSB3";
        order.loaderPath = program_ / "torvik.bin";
        fs::create_directories(record_.Path());
    }

    void InstallLoader(const char* script = kRecordingLoader, int mode = 0755) {
        tools::WriteFile(order.loaderPath, script);
        chmod(order.loaderPath.c_str(), static_cast<mode_t>(mode));
    }

    // Waits (with a deadline) until the run has ended and joins it, as the
    // window's timer does.
    bool Finish() {
        const auto end = std::chrono::steady_clock::now() + tools::kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            if (run.JoinIfDone()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string Recorded(const char* name) const { return record_ / name; }

    // Waits (with a deadline) until the file exists.
    static bool Appears(const std::string& path) {
        const auto end = std::chrono::steady_clock::now() + tools::kDeadline;
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    TempDir program_;
    TempDir tmp_;
    TempDir record_;
    ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
    ScopedEnv recordDir_{"ZOR_TEST_RECORD", record_.Path()};
    ScopedEnv sfxcmd_{"sfxcmd", std::string("pkg -x ttyS9")};
    zor::ProgrammingOrder order;
    Recorder listener;
    zor::LoaderRun run{&listener};
};

TEST_F(LoaderRunTest, LoaderGetsPortAndCompleteSetInPrivateFileThatIsRemovedAfterItEnded) {
    InstallLoader();
    const zor::ProgrammingStartResult started = run.Start(order);
    ASSERT_EQ(started.status, ProgrammingStart::Started);
    EXPECT_TRUE(run.Active());
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(run.Active());

    // The file: ZOR*.tmp in the temporary folder, readable by its owner only.
    const std::string name = platform::FileNamePart(started.file);
    EXPECT_EQ(platform::FolderPart(started.file), tmp_.Path() + "/");
    EXPECT_EQ(name.rfind("ZOR", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
    EXPECT_EQ(zor_test::FileLines(Recorded("mode")), std::vector<std::string>{"600"});

    // The argument vector: an absolute temporary path after the port, so
    // that TORVIK takes it as its parameter-set file.
    EXPECT_EQ(
        zor_test::FileLines(Recorded("args")),
        (std::vector<std::string>{order.loaderPath, "-z", "-q", "-x", "ttyUSB3", started.file}));
    EXPECT_TRUE(platform::IsAbsolutePath(started.file));

    // The loader read the whole set, as the writer makes its file.
    const std::string reference = record_ / "reference.ini";
    ASSERT_TRUE(paramset::WriteParameterFile(order.block, reference));
    EXPECT_EQ(tools::ReadFile(Recorded("set.ini")), tools::ReadFile(reference));
    paramset::ParameterSet read{};
    EXPECT_TRUE(paramset::ReadParameterFile(read, Recorded("set.ini")));
    EXPECT_EQ(read.Block.CylinderCount, 2);
    EXPECT_EQ(paramset::CommentText(read.Block), "Road bike");

    // The loader did not see sfxcmd; ZOR's own environment still has it.
    const std::vector<std::string> env = zor_test::FileLines(Recorded("env"));
    EXPECT_TRUE(std::none_of(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("sfxcmd=", 0) == 0; }));
    EXPECT_TRUE(std::any_of(env.begin(), env.end(), [](const std::string& e) {
        return e.rfind("ZOR_TEST_RECORD=", 0) == 0;
    }));
    ASSERT_NE(std::getenv("sfxcmd"), nullptr);
    EXPECT_STREQ(std::getenv("sfxcmd"), "pkg -x ttyS9");

    // Gone once the loader had ended; the listener heard of its end.
    EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
    const auto results = listener.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].started);
    EXPECT_EQ(results[0].exitCode, 3);
}

TEST_F(LoaderRunTest, AutoUpdateAddsItsOptionBeforeThePort) {
    InstallLoader();
    order.autoUpdatePort = true;
    const zor::ProgrammingStartResult started = run.Start(order);
    ASSERT_EQ(started.status, ProgrammingStart::Started);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(zor_test::FileLines(Recorded("args")),
              (std::vector<std::string>{order.loaderPath, "-z", "-q", "-u", "-x", "ttyUSB3",
                                        started.file}));
}

TEST(LoaderArguments, EveryPieceIsOneEntryWhateverItHolds) {
    EXPECT_EQ(zor::LoaderArguments("/opt/my zor/torvik.bin", false, "ttyS0", "/tmp/ZOR a.tmp"),
              (std::vector<std::string>{"/opt/my zor/torvik.bin", "-z", "-q", "-x", "ttyS0",
                                        "/tmp/ZOR a.tmp"}));
    EXPECT_EQ(
        zor::LoaderArguments("torvik.bin", true, "ttyACM0", "/t/f.tmp"),
        (std::vector<std::string>{"torvik.bin", "-z", "-q", "-u", "-x", "ttyACM0", "/t/f.tmp"}));
}

// A loader that cannot be started ends the run silently: the file is gone and
// the run reports done, so the window unlocks at its next tick.
TEST_F(LoaderRunTest, LoaderThatCannotBeStartedEndsTheRunAndLeavesNoFile) {
    struct Case {
        const char* what;
        bool install;
        int mode;
        std::string path;
    };
    const std::string longPath = program_.Path() + "/" + std::string(5000, 'd') + "/torvik.bin";
    const Case cases[] = {
        {"missing", false, 0, order.loaderPath},
        {"without the execute bit", true, 0644, order.loaderPath},
        {"a path longer than the system starts", false, 0, longPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(order.loaderPath);
        if (c.install) {
            InstallLoader(kRecordingLoader, c.mode);
        }
        order.loaderPath = c.path;
        const zor::ProgrammingStartResult started = run.Start(order);
        ASSERT_EQ(started.status, ProgrammingStart::Started);
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
        EXPECT_FALSE(fs::exists(Recorded("args")));
        order.loaderPath = program_ / "torvik.bin";
    }
    const auto results = listener.Results();
    ASSERT_EQ(results.size(), 3u);
    for (const platform::ProcessResult& r : results) {
        EXPECT_FALSE(r.started);
    }
}

TEST_F(LoaderRunTest, RunThatCannotStartLeavesNoFileAndNoThread) {
    InstallLoader();
    TempDir holder;
    const std::string missing = holder / "gone";
    const std::string regularFile = holder / "file";
    tools::WriteFile(regularFile, "x");
    struct Case {
        const char* what;
        std::optional<std::string> tmpdir;
        std::string port;
        ProgrammingStart status;
    };
    const Case cases[] = {
        {"no port", tmp_.Path(), "", ProgrammingStart::NoPort},
        {"temporary folder missing", missing, "ttyS0", ProgrammingStart::NoTempFolder},
        {"temporary folder is a file", regularFile, "ttyS0", ProgrammingStart::NoTempFolder},
        {"temporary folder relative", std::string("tmp"), "ttyS0", ProgrammingStart::NoTempFolder},
        {"temporary folder too long", "/" + std::string(300, 't'), "ttyS0",
         ProgrammingStart::NoTempFolder},
        // No file can be made in /proc, not even by a privileged user.
        {"folder where no file can be made", std::string("/proc"), "ttyS0",
         ProgrammingStart::NoTempFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir_.Set(c.tmpdir);
        order.port = c.port;
        const zor::ProgrammingStartResult started = run.Start(order);
        EXPECT_EQ(started.status, c.status);
        EXPECT_FALSE(run.Active());
        tmpdir_.Set(tmp_.Path());
        EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
    }
    EXPECT_FALSE(fs::exists(Recorded("args")));
    EXPECT_TRUE(listener.Results().empty());
}

// A set that does not reach the file completely is never handed to the
// loader: the file is removed and the system's reason given. The file size
// limit makes the write fail as a full disk would.
TEST_F(LoaderRunTest, SetThatCannotBeWrittenIsNeverHandedToTheLoader) {
    InstallLoader();
    zor::ProgrammingStartResult started;
    {
        zor_test::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Set());
        started = run.Start(order);
    }

    EXPECT_EQ(started.status, ProgrammingStart::WriteFailed);
    EXPECT_EQ(started.error, EFBIG);
    EXPECT_EQ(platform::FileNamePart(started.file).rfind("ZOR", 0), 0u);
    EXPECT_FALSE(run.Active());
    EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
    EXPECT_FALSE(fs::exists(Recorded("args")));
}

TEST_F(LoaderRunTest, SecondStartDuringARunDoesNothing) {
    InstallLoader();
    ASSERT_EQ(run.Start(order).status, ProgrammingStart::Started);
    const zor::ProgrammingStartResult second = run.Start(order);
    EXPECT_EQ(second.status, ProgrammingStart::AlreadyActive);
    EXPECT_TRUE(second.file.empty());
    EXPECT_LE(zor_test::TemporaryFiles(tmp_.Path()).size(), 1u);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(listener.Results().size(), 1u);
    // A new run may start once the last one was joined.
    ASSERT_EQ(run.Start(order).status, ProgrammingStart::Started);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(listener.Results().size(), 2u);
}

// A loader that tells which termination signal it got, and one that ignores
// them all; each says "ready" once its traps stand.
constexpr char kSignalledLoader[] = R"(#!/bin/sh
out="$ZOR_TEST_RECORD"
trap 'echo TERM > "$out/signal"; exit 0' TERM
trap 'echo INT > "$out/signal"; exit 0' INT
trap 'echo HUP > "$out/signal"; exit 0' HUP
touch "$out/ready"
while :; do sleep 0.05; done
)";
constexpr char kDeafLoader[] = R"(#!/bin/sh
trap '' TERM INT HUP
touch "$ZOR_TEST_RECORD/ready"
while :; do sleep 0.05; done
)";

// A program that is being ended passes its signal on to the loader, which
// ends as it likes; the file is gone and the thread joined when EndNow
// returns.
TEST_F(LoaderRunTest, EndNowPassesTheSignalOnToTheLoader) {
    InstallLoader(kSignalledLoader);
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Recorded("ready"));
        ASSERT_EQ(run.Start(order).status, ProgrammingStart::Started);
        ASSERT_TRUE(Appears(Recorded("ready")));
        EXPECT_TRUE(run.EndNow(c.signal, 20000));
        EXPECT_FALSE(run.Active());
        EXPECT_EQ(zor_test::FileLines(Recorded("signal")), std::vector<std::string>{c.name});
        EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
    }
    const auto results = listener.Results();
    ASSERT_EQ(results.size(), 3u);
    for (const platform::ProcessResult& r : results) {
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
    }
    EXPECT_FALSE(run.EndNow(SIGTERM, 0)) << "no run is active";
}

TEST_F(LoaderRunTest, EndNowKillsALoaderThatDoesNotEndInTime) {
    InstallLoader(kDeafLoader);
    ASSERT_EQ(run.Start(order).status, ProgrammingStart::Started);
    ASSERT_TRUE(Appears(Recorded("ready")));
    EXPECT_TRUE(run.EndNow(SIGTERM, 200));
    EXPECT_FALSE(run.Active());
    EXPECT_TRUE(zor_test::TemporaryFiles(tmp_.Path()).empty());
    const auto results = listener.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].exited);
    EXPECT_EQ(results[0].termSignal, SIGKILL);
}

// ZOR started through a link in another folder (a package's link in
// /usr/bin) finds the loader beside its real program; one beside the link
// wins.
TEST(LoaderPath, BesideZorAsInvokedElseBesideItsRealPath) {
    TempDir package;
    TempDir bin;
    tools::WriteFile(package / "zor", "");
    tools::WriteFile(package / "torvik.bin", "");
    fs::create_symlink(package / "zor", bin / "zor");
    const std::string viaLink = bin / "zor";
    EXPECT_EQ(zor::LoaderPath(viaLink.c_str()), package / "torvik.bin");
    tools::WriteFile(bin / "torvik.bin", "");
    EXPECT_EQ(zor::LoaderPath(viaLink.c_str()), bin / "torvik.bin");
}

} // namespace
