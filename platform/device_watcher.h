// Watches for serial ports that appear and disappear while a window program
// runs, and reports every change through one signal, DeviceChanged.
//
// Sources, chosen by Start:
// - the device folder (DeviceFolder(): /dev, or $ZOR_DEV_DIR), watched with
//   inotify: an entry created or moved in is an arrival, one deleted or
//   moved out a removal; every entry counts, port-like or not, since the
//   receiver compares port lists anyway;
// - with the folder /dev, the kernel's device events of the tty subsystem
//   (a NETLINK_KOBJECT_UEVENT socket), which also see ports when /dev is
//   not managed by the kernel; the socket may be refused (no privileges, a
//   sandbox): the folder watch is then the only source;
// - when neither can be set up, a look at the port list every second
//   (kPollIntervalMs, device_watcher.cpp).
// A new port may appear before udev has given it its group and mode: its
// arrival is reported once the entry can be read and written (checked again
// when its attributes change, and every kPendingIntervalMs), or when the
// permission wait (SetPermissionWait, 2 s by default) has passed, so that a
// connection made on the arrival does not fail for want of permission. A
// removal is reported at once.
//
// Everything runs on the thread that owns the watcher, from its event loop;
// an idle watcher waits in that loop and uses no CPU. A handler of
// DeviceChanged may call Stop, Start or deleteLater on the watcher.
#pragma once

#include "platform/device_event.h"

#include <QMetaType>
#include <QObject>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace platform {

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // The sources a started watcher uses.
    enum Source : unsigned {
        kNoSource = 0,
        kFolderWatch = 1,
        kKernelEvents = 2,
        kPolling = 4,
    };

    explicit DeviceWatcher(QObject* parent = nullptr);
    ~DeviceWatcher() override;
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Starts watching the device folder as DeviceFolder() names it now;
    // a started watcher starts again. Returns the sources in use (never
    // kNoSource: polling is the last resort).
    unsigned Start();
    // Stops watching: no DeviceChanged follows, also none of an event that
    // was waiting.
    void Stop();
    // The sources in use; kNoSource while stopped.
    unsigned Sources() const { return sources_; }

    // The longest wait for a new entry's permissions (default 2000 ms).
    void SetPermissionWait(std::chrono::milliseconds limit) { permissionWait_ = limit; }
    // How the watcher tells whether an entry can be used: 0, or an errno
    // (EACCES and EPERM mean "wait"). The default is access(path, R_OK | W_OK).
    using AccessCheck = std::function<int(const std::string& path)>;
    void SetAccessCheck(AccessCheck check);

signals:
    void DeviceChanged(const platform::DeviceEvent& event);

private:
    struct Pending {
        std::string name;
        std::chrono::steady_clock::time_point since;
    };

    bool OpenFolderWatch();
    bool OpenKernelEvents();
    void ReadFolderEvents();
    void ReadKernelEvents();
    void Poll();
    void EntryAppeared(const std::string& name);
    void EntryGone(const std::string& name);
    void CheckPending(const std::string& onlyName);
    void SchedulePendingCheck();
    // Emits an event; false when the handler stopped or restarted the
    // watcher (or deleted it), so that the caller stops at once.
    bool Emit(DeviceEvent::Kind kind, const std::string& name);

    std::string folder_;
    unsigned sources_ = kNoSource;
    unsigned generation_ = 0; // counts Start and Stop calls
    int inotifyFd_ = -1;
    int netlinkFd_ = -1;
    QSocketNotifier* folderNotifier_ = nullptr;
    QSocketNotifier* kernelNotifier_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QTimer* pendingTimer_ = nullptr;
    std::vector<std::string> lastList_;
    std::vector<Pending> pending_;
    std::chrono::milliseconds permissionWait_{2000};
    AccessCheck access_;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::DeviceEvent)
