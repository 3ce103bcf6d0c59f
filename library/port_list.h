// The list of the machine's serial ports, for the port choosers of both
// window programs. The list is written into the caller's buffer as a run of
// NUL-terminated port names followed by one more NUL (an empty name ends
// the list): ttyS0 and ttyUSB0 give "ttyS0\0ttyUSB0\0\0"; no ports give a
// single NUL. Nothing here allocates the list.
//
// Every writer keeps one byte free for the final NUL: a name is appended
// only when its length plus 1 is less than the space still free, so that
// "COM1\0COM3\0\0" (11 bytes) fits 12 bytes but a third name does not.
// A list that does not fit makes the writer fail at once, leaving the
// buffer unfinished: use the buffer only when the result says it is
// complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Fills the buffer with the ports the system lists (ReadSerialCommKey),
// sorted; when that list is missing or does not fit, with the ports found
// by probing, in probing order. 1 when the buffer holds a complete list,
// 0 otherwise (probing ran out of space).
int EnumSerialPorts(char* buffer, std::uint32_t size);

// The ports the system lists: the terminals in the device folder when
// ZOR_DEV_DIR is set, otherwise the serial devices of /sys/class/tty.
// False when that list cannot be read or does not fit.
bool ReadSerialCommKey(char* buffer, std::uint32_t size);

// The ports ttyS0..255, ttyUSB0..255 and ttyACM0..255 of the device folder
// that open or exist but are in use. False as soon as one does not fit.
bool ProbeSerialPorts(char* buffer, std::uint32_t size);

// Sorts a complete list in place, ASCII letters without regard to case and
// digits as characters (ttyS10 before ttyS2). The order of names that
// compare equal is kept. A buffer that holds no complete list within size
// bytes is left as it is.
void SortPortList(char* buffer, std::uint32_t size);

// The names of a complete list in a buffer of size bytes, in its order. A
// list that the buffer does not finish ends at the buffer's end.
std::vector<std::string> PortListNames(const char* list, std::size_t size);

// The machine's serial ports as EnumSerialPorts lists them into 1024 bytes;
// nothing when that list is not complete.
std::optional<std::vector<std::string>> ListSerialPorts();

// Which port a port chooser selects once it is filled with a changed list.
struct TPortSelection {
    int index = -1;      // the item of the new list to select; -1: none
    bool picked = false; // a port that had just appeared was chosen
};

// newPorts: the list now. shownPorts: what the chooser listed before the
// change. chosen: the name chosen before ("" for none; a program may keep
// a name that is not listed). pickNewPort: whether a port that has just
// appeared is to be chosen (the program's automatic update, when its own
// rule for the first fill allows it): the first name of newPorts that
// equals none of shownPorts then becomes the one chosen. The name chosen is
// selected where it first equals an item of newPorts exactly (case counts);
// an absent one leaves nothing selected.
TPortSelection SelectPortAfterChange(const std::vector<std::string>& newPorts,
                                     const std::vector<std::string>& shownPorts,
                                     const std::string& chosen, bool pickNewPort);
