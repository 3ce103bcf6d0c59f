#include "platform/device_folder.h"
#include "platform/device_watcher.h"
#include "platform/serial.h"
#include "sim/pty_pair.h"
#include "tools/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using platform::DeviceEvent;
using platform::DeviceWatcher;
using Kind = DeviceEvent::Kind;

constexpr qint64 kDeadlineMs = 10000;

// Every event one watcher reported, in order.
class Recorder {
public:
    explicit Recorder(DeviceWatcher& watcher) {
        QObject::connect(&watcher, &DeviceWatcher::DeviceChanged,
                         [this](const DeviceEvent& event) { events.push_back(event); });
    }

    bool Has(Kind kind, const std::string& name) const { return Count(kind, name) > 0; }
    int Count(Kind kind, const std::string& name) const {
        int n = 0;
        for (const DeviceEvent& event : events) {
            n += event.kind == kind && event.name == name;
        }
        return n;
    }

    std::vector<DeviceEvent> events;
};

// Runs the event loop until done() holds; false when the deadline passed.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kDeadlineMs) {
            return false;
        }
        // Sleeps in the event loop until something happens or 20 ms pass.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

TEST(DeviceWatcherTest, LinksThatComeAndGoInTheDeviceFolderAreReported) {
    sim::DeviceFolder folder;
    tools::TempDir elsewhere;
    DeviceWatcher watcher;
    Recorder seen(watcher);
    EXPECT_EQ(watcher.Start(), DeviceWatcher::kFolderWatch); // no kernel events for a test folder

    auto port = std::make_unique<sim::PtyPair>(folder, "ttyUSB0");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB0"); }));
    port->RemoveLink();
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Removal, "ttyUSB0"); }));

    // A link moved in and out, as a package of links would be.
    fs::create_symlink(port->SlavePath(), elsewhere / "ttyACM0");
    fs::rename(elsewhere / "ttyACM0", folder / "ttyACM0");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyACM0"); }));
    fs::rename(folder / "ttyACM0", elsewhere / "ttyACM0");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Removal, "ttyACM0"); }));

    EXPECT_EQ(seen.Count(Kind::Arrival, "ttyUSB0"), 1);
    EXPECT_EQ(seen.Count(Kind::Removal, "ttyUSB0"), 1);
    for (const DeviceEvent& event : seen.events) {
        EXPECT_TRUE(platform::DeviceEventNeedsRefresh(event));
    }
}

// udev gives a new port its group and mode shortly after it appears: the
// arrival waits until the port can be used, or until the wait gives up.
TEST(DeviceWatcherTest, AnArrivalWaitsUntilThePortMayBeUsed) {
    sim::DeviceFolder folder;
    sim::PtyPair port(folder, "ttySIM0");
    std::set<std::string> refused = {"ttyUSB1", "ttyUSB3", "ttyUSB4"};
    DeviceWatcher watcher;
    watcher.SetAccessCheck([&](const std::string& path) {
        return refused.count(fs::path(path).filename().string()) != 0 ? EACCES : 0;
    });
    watcher.SetPermissionWait(std::chrono::milliseconds(300));
    Recorder seen(watcher);
    ASSERT_NE(watcher.Start(), DeviceWatcher::kNoSource);

    fs::create_symlink(port.SlavePath(), folder / "ttyUSB1");
    fs::create_symlink(port.SlavePath(), folder / "ttyUSB2");
    // The folder's events come in order: once ttyUSB2 is reported, ttyUSB1
    // has been seen and is waiting.
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB2"); }));
    EXPECT_FALSE(seen.Has(Kind::Arrival, "ttyUSB1"));
    refused.erase("ttyUSB1");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB1"); }));

    // One that goes before it may be used is removed, never arrives; one
    // that is never allowed arrives when the wait gives up.
    fs::create_symlink(port.SlavePath(), folder / "ttyUSB4");
    fs::remove(folder / "ttyUSB4");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Removal, "ttyUSB4"); }));
    fs::create_symlink(port.SlavePath(), folder / "ttyUSB3");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB3"); }));
    EXPECT_FALSE(seen.Has(Kind::Arrival, "ttyUSB4"));
}

TEST(DeviceWatcherTest, AStoppedWatcherReportsNothing) {
    sim::DeviceFolder folder;
    sim::PtyPair port(folder, "ttySIM0");
    DeviceWatcher stopped;
    Recorder stoppedSeen(stopped);
    ASSERT_NE(stopped.Start(), DeviceWatcher::kNoSource);
    stopped.Stop();
    EXPECT_EQ(stopped.Sources(), DeviceWatcher::kNoSource);

    fs::create_symlink(port.SlavePath(), folder / "ttyUSB0");
    // A second watcher sees a later change; by then the first would have
    // seen the earlier one.
    DeviceWatcher other;
    Recorder otherSeen(other);
    ASSERT_NE(other.Start(), DeviceWatcher::kNoSource);
    fs::create_symlink(port.SlavePath(), folder / "ttyUSB1");
    ASSERT_TRUE(WaitUntil([&] { return otherSeen.Has(Kind::Arrival, "ttyUSB1"); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stoppedSeen.events.empty());

    // Started again, it reports again.
    ASSERT_NE(stopped.Start(), DeviceWatcher::kNoSource);
    fs::remove(folder / "ttyUSB0");
    ASSERT_TRUE(WaitUntil([&] { return stoppedSeen.Has(Kind::Removal, "ttyUSB0"); }));
}

TEST(DeviceWatcherTest, AHandlerMayStopTheWatcher) {
    sim::DeviceFolder folder;
    sim::PtyPair port(folder, "ttySIM0");
    DeviceWatcher watcher;
    Recorder seen(watcher);
    QObject::connect(&watcher, &DeviceWatcher::DeviceChanged, [&] { watcher.Stop(); });
    ASSERT_NE(watcher.Start(), DeviceWatcher::kNoSource);
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) {
        fs::create_symlink(port.SlavePath(), folder / name);
    }
    ASSERT_TRUE(WaitUntil([&] { return !seen.events.empty(); }));

    DeviceWatcher other;
    Recorder otherSeen(other);
    ASSERT_NE(other.Start(), DeviceWatcher::kNoSource);
    fs::create_symlink(port.SlavePath(), folder / "ttyUSB3");
    ASSERT_TRUE(WaitUntil([&] { return otherSeen.Has(Kind::Arrival, "ttyUSB3"); }));
    EXPECT_EQ(seen.events.size(), 1u);
}

// Without a folder to watch, the port list is compared every second; a
// watched folder that goes away falls back to the same.
TEST(DeviceWatcherTest, WithoutAFolderToWatchThePortListIsPolled) {
    sim::DeviceFolder base;
    sim::PtyPair port(base, "ttySIM0");
    const std::string folder = base / "later";
    platform::SetDeviceFolderForTests(folder); // base gives its own back afterwards

    DeviceWatcher watcher;
    Recorder seen(watcher);
    EXPECT_EQ(watcher.Start(), DeviceWatcher::kPolling);
    fs::create_directory(folder);
    fs::create_symlink(port.SlavePath(), folder + "/ttyUSB0");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB0"); }));
    fs::remove(folder + "/ttyUSB0");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Removal, "ttyUSB0"); }));
    watcher.Stop();

    EXPECT_EQ(watcher.Start(), DeviceWatcher::kFolderWatch);
    seen.events.clear();
    fs::remove(folder);
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Other, ""); }));
    EXPECT_EQ(watcher.Sources(), DeviceWatcher::kPolling);
    fs::create_directory(folder);
    fs::create_symlink(port.SlavePath(), folder + "/ttyUSB1");
    ASSERT_TRUE(WaitUntil([&] { return seen.Has(Kind::Arrival, "ttyUSB1"); }));
}

TEST(DeviceWatcherTest, TheSystemDeviceFolderCanBeWatched) {
    if (std::getenv("ZOR_DEV_DIR") != nullptr) {
        GTEST_SKIP() << "ZOR_DEV_DIR names another device folder";
    }
    ASSERT_EQ(platform::DeviceFolder(), "/dev");
    DeviceWatcher watcher;
    const unsigned sources = watcher.Start();
    EXPECT_NE(sources & (DeviceWatcher::kFolderWatch | DeviceWatcher::kKernelEvents), 0u)
        << "sources " << sources;
    watcher.Stop();
    EXPECT_EQ(watcher.Sources(), DeviceWatcher::kNoSource);
}

} // namespace
