#include "library/serial_io.h"

#include <cstring>

TSerialIO::~TSerialIO() {
    Close();
}

bool TSerialIO::Open(const char* name, bool overlapped) {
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
    platform::SetSerialDtr(fd, true); // no modem lines on a pseudo-terminal
    FHandle = fd;
    FOverlapped = overlapped;
    FName = platform::SerialDevicePath(portName);
    FNameOffset = FName.size() - portName.size();
    FSavedStateValid = platform::GetSerialLineState(fd, FSavedState);
    return true;
}

void TSerialIO::Close() {
    if (FHandle < 0) {
        return;
    }
    FName.clear();
    FNameOffset = 0;
    platform::SetSerialDtr(FHandle, false);
    if (FSavedStateValid) {
        platform::SetSerialLineState(FHandle, FSavedState);
    }
    FSavedStateValid = false;
    platform::CloseSerialPort(FHandle);
    FHandle = -1;
}

std::string TSerialIO::PortName() const {
    return FHandle < 0 ? std::string() : FName.substr(FNameOffset);
}
