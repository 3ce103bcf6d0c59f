// Where the wizard stands. Only the window's handlers change it.
#pragma once

#include <cstdint>

enum TWizardState : std::uint8_t {
    wsStart = 0,       // page "Start": inputs can be changed, no link is open
    wsConnecting = 1,  // page "Start2": the link wakes the device, the timer waits for it
    wsInfo = 2,        // page "Waiting", then "Info": the device answered, or a run has ended
    wsProgramming = 3, // page "Info": blocks are being written
};

// What the controls show in each situation of the wizard (see
// TMainForm::ShowSituation). A state can stand in several situations.
enum class TWizardSituation {
    Start,          // wsStart
    Connecting,     // wsConnecting
    Reading,        // wsInfo while the device is read
    FileFits,       // wsInfo, the file fits: confirmation asked
    FileDoesNotFit, // wsInfo, the file does not fit
    Programming,    // wsProgramming
    RunEnded,       // wsInfo after a run: the result is shown
};
