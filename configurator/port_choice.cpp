#include "configurator/port_choice.h"

#include "library/error_box.h"
#include "platform/qt_text.h"
#include "platform/serial.h"

#include <QComboBox>
#include <cerrno>

namespace zor {

std::string ChosenPort(const QComboBox& portBox) {
    const int index = portBox.currentIndex();
    return index >= 0 ? platform::FromQString(portBox.itemText(index)) : std::string();
}

bool TryPort(const std::string& port) {
    const int fd = platform::OpenSerialPort(port);
    if (fd < 0) {
        ShowSystemError(errno, port);
        return false;
    }
    platform::CloseSerialPort(fd);
    return true;
}

} // namespace zor
