/*
 * Probes the chosen port; a nonzero system error is shown, titled with the port, and refuses it.
 */
#include "configurator/port_choice.h"

#include "library/error_box.h"
#include "platform/serial.h"

namespace zor {

bool TryPort(const std::string& port) {
    if (const int error = platform::ProbeSerialPort(port); error != 0) {
        ShowSystemError(error, port);
        return false;
    }
    return true;
}

} // namespace zor
