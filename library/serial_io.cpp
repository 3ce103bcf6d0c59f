#include "library/serial_io.h"

#include <cstring>

TSerialIO::~TSerialIO() {
    Close();
}

bool TSerialIO::Open(const char* name, TModemLines lines) {
    Close();
    if (name == nullptr) {
        return false;
    }
    const std::size_t length = ::strnlen(name, kMaxNameLength + 1);
    if (length > kMaxNameLength) {
        return false;
    }
    const std::string portName(name, length);
    const int fd = platform::OpenSerialPort(portName);
    if (fd < 0) {
        return false;
    }
    // The system raises both lines when it opens a port; they take the
    // owner's states at once. A pseudo-terminal has no modem lines, so the
    // results are not looked at.
    platform::SetSerialDtr(fd, lines.dtr);
    platform::SetSerialRts(fd, lines.rts);
    FHandle = fd;
    FName = platform::SerialDevicePath(portName);
    FNameOffset = FName.size() - portName.size();
    platform::GetSerialLineState(fd, FSavedState);
    return true;
}

void TSerialIO::Close() {
    if (FHandle < 0) {
        return;
    }
    FName.clear();
    FNameOffset = 0;
    platform::SetSerialDtr(FHandle, false);
    if (FSavedState.IsSaved()) {
        platform::SetSerialLineState(FHandle, FSavedState);
    }
    FSavedState = platform::SerialLineState();
    platform::CloseSerialPort(FHandle);
    FHandle = -1;
}

std::string TSerialIO::PortName() const {
    return FHandle < 0 ? std::string() : FName.substr(FNameOffset);
}
