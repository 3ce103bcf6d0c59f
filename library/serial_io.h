// TSerialIO: a serial port opened by name for exclusive use, with the modem
// control lines its owner asks for (DTR raised unless the owner says
// otherwise); closing drops DTR and gives the port back with the line
// settings it had before it was opened, whatever its owner set in between.
//
// Open changes no line settings: the owner sets its own right after Open
// and does its port calls (platform/serial.h) on Handle() while the port is
// open. The owner's worker thread may use Handle() while the owner keeps the
// port open; the owner stops that thread before it closes the port.
#pragma once

#include "platform/serial.h"

#include <cstddef>
#include <string>

// The states of the modem control lines with which a port is opened.
struct TModemLines {
    bool dtr = true;
    bool rts = true;
};

class TSerialIO {
public:
    TSerialIO() = default;
    ~TSerialIO();
    TSerialIO(const TSerialIO&) = delete;
    TSerialIO& operator=(const TSerialIO&) = delete;

    // Opens the port with the given bare name (such as ttyUSB0) in the
    // device folder, handing back a port that is open first, and sets DTR
    // and RTS as lines says. A name longer than 10 characters fails without
    // touching the system; a missing port or one in use fails too, and the
    // object stays closed. Reads on the port never block.
    bool Open(const char* name, TModemLines lines = {});

    // Hands the port back; nothing happens when it is closed.
    void Close();

    bool IsOpen() const { return FHandle >= 0; }
    // The open port's descriptor; -1 while closed.
    int Handle() const { return FHandle; }
    // The device path that was opened (such as /dev/ttyUSB0); "" while closed.
    const std::string& DeviceName() const { return FName; }
    // The port name as given to Open (such as ttyUSB0); "" while closed.
    std::string PortName() const;

    // Longest port name that Open accepts.
    static constexpr std::size_t kMaxNameLength = platform::kMaxPortNameLength;

private:
    int FHandle = -1;
    std::string FName;
    std::size_t FNameOffset = 0; // where the port name starts in FName
    platform::SerialLineState FSavedState;
};
