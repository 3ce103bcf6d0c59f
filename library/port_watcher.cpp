/*
 * Creates a watcher parented to owner and connects its change signal to onChange with owner as
 * context. It starts the watcher only afterwards, so no reported change comes before the
 * connection.
 */
#include "library/port_watcher.h"

#include "platform/device_event.h"
#include "platform/device_watcher.h"

#include <QObject>
#include <utility>

platform::DeviceWatcher*
StartPortWatcher(QObject& owner, std::function<void(const platform::DeviceEvent&)> onChange) {
    auto* watcher = new platform::DeviceWatcher(&owner);
    QObject::connect(
        watcher, &platform::DeviceWatcher::DeviceChanged, &owner,
        [onChange = std::move(onChange)](const platform::DeviceEvent& event) { onChange(event); });
    watcher->Start();
    return watcher;
}
