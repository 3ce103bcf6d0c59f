/*
 * Turns three sources of device changes into DeviceChanged signals: inotify on the device folder,
 * the kernel's uevent socket for /dev, and a once-a-second comparison of SystemSerialPortNames
 * results. Arrivals and removals from each source go through EntryAppeared and EntryGone; an
 * arrival waits in pending_ until the access check passes, the permission wait ends or the entry
 * is gone, with CheckPending run again on attribute changes and by a 100 ms single-shot timer. Any
 * emit may run a handler that stops or restarts the watcher, so each loop compares generation_
 * before and after and returns once it changed, touching no descriptor or list that now belongs to
 * a new start.
 */
#include "platform/device_watcher.h"

#include "platform/serial.h"
#include "platform/serial_port_names.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Period of the port-list comparison used when no other source could be opened.
constexpr int kPollIntervalMs = 1000;
// Period of the pending-arrival recheck, restarted while anything is pending.
constexpr int kPendingIntervalMs = 100;
// The kernel's own group of device events (udev's, with permissions set,
// is group 2 and needs libudev's framing).
constexpr unsigned kKernelEventGroup = 1;

int DefaultAccessCheck(const std::string& path) {
    // errno is read right after access fails, before any other call can change it.
    return access(path.c_str(), R_OK | W_OK) == 0 ? 0 : errno;
}

bool EntryExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself, so a link whose target is missing still counts as present.
    return lstat(path.c_str(), &st) == 0;
}

void CloseNotifier(QSocketNotifier*& notifier, int& fd) {
    if (notifier != nullptr) {
        // The notifier may be the one whose signal is running: it is
        // disabled now and deleted once control is back in the event loop.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

DeviceWatcher::DeviceWatcher(QObject* parent) : QObject(parent), access_(DefaultAccessCheck) {
    // Both timers are children of the watcher, so they die with it; the pending timer's empty name
    // checks every waiting entry.
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollIntervalMs);
    connect(pollTimer_, &QTimer::timeout, this, &DeviceWatcher::Poll);
    pendingTimer_ = new QTimer(this);
    pendingTimer_->setSingleShot(true);
    pendingTimer_->setInterval(kPendingIntervalMs);
    connect(pendingTimer_, &QTimer::timeout, this, [this] { CheckPending({}); });
}

DeviceWatcher::~DeviceWatcher() {
    Stop();
}

void DeviceWatcher::SetAccessCheck(AccessCheck check) {
    // An empty function restores the default, so access_ is never empty when called.
    access_ = check ? std::move(check) : AccessCheck(DefaultAccessCheck);
}

unsigned DeviceWatcher::Start() {
    // Stopping first bumps generation_ and closes old descriptors, so a restart never leaks them
    // or mixes old events in.
    Stop();
    folder_ = DeviceFolder();
    if (OpenFolderWatch()) {
        sources_ |= kFolderWatch;
    }
    // Under a folder of its own (tests, a chroot) the kernel's ports are
    // not the ones listed.
    if (folder_ == "/dev" && OpenKernelEvents()) {
        sources_ |= kKernelEvents;
    }
    if (sources_ == kNoSource) {
        // Seeding the list means the first Poll reports only changes, not every port already
        // present; a failed listing starts from empty.
        lastList_ = SystemSerialPortNames().value_or(std::vector<std::string>{});
        pollTimer_->start();
        sources_ = kPolling;
    }
    return sources_;
}

void DeviceWatcher::Stop() {
    // Any Emit running in a caller's loop now returns false, and the loop stops.
    ++generation_;
    CloseNotifier(folderNotifier_, inotifyFd_);
    CloseNotifier(kernelNotifier_, netlinkFd_);
    pollTimer_->stop();
    pendingTimer_->stop();
    pending_.clear();
    lastList_.clear();
    sources_ = kNoSource;
}

bool DeviceWatcher::OpenFolderWatch() {
    // Nonblocking, so ReadFolderEvents can drain until read fails with EAGAIN.
    inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0) {
        return false;
    }
    // IN_ATTRIB catches mode and group changes to recheck pending entries; IN_ONLYDIR makes the
    // watch fail when folder_ is no folder.
    const std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(inotifyFd_, folder_.c_str(), mask) < 0) {
        close(inotifyFd_);
        inotifyFd_ = -1;
        return false;
    }
    folderNotifier_ = new QSocketNotifier(inotifyFd_, QSocketNotifier::Read, this);
    connect(folderNotifier_, &QSocketNotifier::activated, this, &DeviceWatcher::ReadFolderEvents);
    return true;
}

bool DeviceWatcher::OpenKernelEvents() {
    netlinkFd_ =
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (netlinkFd_ < 0) {
        return false;
    }
    sockaddr_nl address{};
    // nl_pid stays 0, so the kernel picks this socket's port id; nl_groups is a bit mask, and 1
    // selects the kernel's group.
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelEventGroup;
    if (bind(netlinkFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(netlinkFd_);
        netlinkFd_ = -1;
        return false;
    }
    kernelNotifier_ = new QSocketNotifier(netlinkFd_, QSocketNotifier::Read, this);
    connect(kernelNotifier_, &QSocketNotifier::activated, this, &DeviceWatcher::ReadKernelEvents);
    return true;
}

void DeviceWatcher::ReadFolderEvents() {
    // The buffer is aligned for inotify_event; records are still copied out with memcpy before
    // use.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = read(inotifyFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        // The loop ends when fewer bytes than a header remain; a record whose name runs past got
        // is dropped at the break below.
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + pos, sizeof event);
            const char* nameStart = buffer + pos + sizeof event;
            pos += static_cast<ssize_t>(sizeof event + event.len);
            if (pos > got) {
                break;
            }
            // The name is NUL-padded up to event.len, so strnlen trims it; len 0 gives an empty
            // name.
            const std::string name(nameStart, strnlen(nameStart, event.len));
            // The kernel's queue overflowed and events were lost, so only an Other event can be
            // reported.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                if (!Emit(DeviceEvent::Kind::Other, {})) {
                    return;
                }
            } else if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                // The folder itself went away: nothing more comes from it.
                CloseNotifier(folderNotifier_, inotifyFd_);
                // With the folder watch gone and no kernel events, polling takes over, so the
                // watcher never ends up with no source.
                sources_ &= ~static_cast<unsigned>(kFolderWatch);
                if (sources_ == kNoSource) {
                    lastList_ = SystemSerialPortNames().value_or(std::vector<std::string>{});
                    pollTimer_->start();
                    sources_ = kPolling;
                }
                // The result needs no check, since the method returns anyway.
                Emit(DeviceEvent::Kind::Other, {});
                return;
            } else if (name.empty()) {
                // Events about the folder itself carry no name and are skipped.
                continue;
            } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                // A handler run inside EntryAppeared may have closed or replaced inotifyFd_, so
                // reading stops when the generation moved.
                const unsigned generation = generation_;
                EntryAppeared(name);
                if (generation != generation_) {
                    return;
                }
            } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                const unsigned generation = generation_;
                EntryGone(name);
                if (generation != generation_) {
                    return;
                }
            } else if ((event.mask & IN_ATTRIB) != 0) {
                const unsigned generation = generation_;
                CheckPending(name);
                if (generation != generation_) {
                    return;
                }
            }
        }
    }
}

void DeviceWatcher::ReadKernelEvents() {
    char buffer[8192];
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t got = recvmsg(netlinkFd_, &message, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // ENOBUFS means the socket's receive buffer overflowed; reading goes on after the Other
        // event.
        if (got < 0 && errno == ENOBUFS) {
            // Events were lost: the list may have changed in any way.
            if (!Emit(DeviceEvent::Kind::Other, {})) {
                return;
            }
            continue;
        }
        if (got <= 0) {
            return;
        }
        // Only the kernel's own messages count.
        if (sender.nl_pid != 0 || (message.msg_flags & MSG_TRUNC) != 0) {
            continue;
        }
        const std::optional<DeviceEvent> event =
            TtyEventFromKernelMessage(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (!event) {
            continue;
        }
        const unsigned generation = generation_;
        switch (event->kind) {
        case DeviceEvent::Kind::Arrival:
            EntryAppeared(event->name);
            break;
        case DeviceEvent::Kind::Removal:
            EntryGone(event->name);
            break;
        case DeviceEvent::Kind::Other:
            // The name is passed on as parsed, possibly empty.
            Emit(DeviceEvent::Kind::Other, event->name);
            break;
        }
        if (generation != generation_) {
            return;
        }
    }
}

void DeviceWatcher::Poll() {
    const std::optional<std::vector<std::string>> list = SystemSerialPortNames();
    // A failed listing keeps lastList_, so the next successful poll compares against the last good
    // one.
    if (!list) {
        return;
    }
    const std::vector<std::string> old = std::exchange(lastList_, *list);
    const unsigned generation = generation_;
    // Removals are reported before arrivals; both scans are linear searches over the other list.
    for (const std::string& name : old) {
        if (std::find(list->begin(), list->end(), name) == list->end()) {
            EntryGone(name);
            if (generation != generation_) {
                return;
            }
        }
    }
    for (const std::string& name : *list) {
        if (std::find(old.begin(), old.end(), name) == old.end()) {
            EntryAppeared(name);
            if (generation != generation_) {
                return;
            }
        }
    }
}

void DeviceWatcher::EntryAppeared(const std::string& name) {
    // A second report of an entry still pending (for example from both the folder watch and the
    // kernel events) adds no second entry.
    for (const Pending& p : pending_) {
        if (p.name == name) {
            return; // already waiting for it
        }
    }
    pending_.push_back({name, std::chrono::steady_clock::now()});
    CheckPending(name);
}

void DeviceWatcher::EntryGone(const std::string& name) {
    // Dropping a pending entry means no arrival follows its removal; the removal is emitted even
    // when no arrival was reported.
    std::erase_if(pending_, [&](const Pending& p) { return p.name == name; });
    Emit(DeviceEvent::Kind::Removal, name);
}

// Reports the arrival of waiting entries that can be used now or have
// waited long enough; onlyName limits the check to one entry.
void DeviceWatcher::CheckPending(const std::string& onlyName) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> arrived;
    // Names are only collected here and emitted after erase_if, so a handler that clears pending_
    // never runs inside the erase.
    std::erase_if(pending_, [&](const Pending& p) {
        if (!onlyName.empty() && p.name != onlyName) {
            return false;
        }
        const std::string path = folder_ + "/" + p.name;
        const int error = access_(path);
        // EACCES or EPERM keeps the entry until the wait ends: with a 2000 ms wait, an entry seen
        // 2500 ms ago is reported anyway.
        if (error == EACCES || error == EPERM) {
            if (now - p.since < permissionWait_) {
                return false;
            }
        } else if (error != 0 && !EntryExists(path)) {
            // Any other error counts as usable when the entry still exists, so only permission
            // errors delay an arrival.
            return true; // gone again: its removal is reported by itself
        }
        arrived.push_back(p.name);
        return true;
    });
    for (const std::string& name : arrived) {
        if (!Emit(DeviceEvent::Kind::Arrival, name)) {
            return;
        }
    }
    // Not reached when a handler stopped the watcher, whose Stop has already halted the timer.
    SchedulePendingCheck();
}

void DeviceWatcher::SchedulePendingCheck() {
    if (pending_.empty()) {
        pendingTimer_->stop();
    } else if (!pendingTimer_->isActive()) {
        pendingTimer_->start();
    }
}

bool DeviceWatcher::Emit(DeviceEvent::Kind kind, const std::string& name) {
    // The QPointer turns null if a handler destroys the watcher during the emit, and then no
    // member is read.
    QPointer<DeviceWatcher> self(this);
    const unsigned generation = generation_;
    DeviceEvent event;
    event.kind = kind;
    event.name = name;
    emit DeviceChanged(event);
    return self != nullptr && generation == generation_;
}

} // namespace platform
