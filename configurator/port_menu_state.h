// What ZOR's port menu and port box follow: the machine's serial ports,
// looked at again on every device change, and the chosen port. A refresh
// rebuilds the menu only when the list differs from the one it was built
// from (name by name, letter case counting). The first refresh always
// rebuilds, also for an empty list, and never chooses a port by itself;
// later ones, with the automatic update on, choose the first port that the
// box did not list before.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The machine's serial ports in the system's order, as a list of 1024 bytes
// holds them; nothing when they cannot be listed.
std::optional<std::vector<std::string>> ListSerialPorts();

class TPortMenuState {
public:
    struct Rebuild {
        std::vector<std::string> ports; // the menu's and the box's items
        std::string port;               // the chosen port afterwards
        int selected = -1;              // its item, -1 when it is not listed
    };

    // list: the ports now (nothing when the listing failed); shown: the
    // ports the box holds before the refresh; port: the chosen port. Nothing
    // when the menu stays as it is.
    std::optional<Rebuild> Refresh(const std::optional<std::vector<std::string>>& list,
                                   const std::vector<std::string>& shown, const std::string& port,
                                   bool autoUpdate);

private:
    // The list the menu was built from; nothing before the first refresh,
    // which no real list equals.
    std::optional<std::vector<std::string>> remembered_;
    bool firstCall_ = true;
};
