// What a port chooser makes of the machine's port list each time it looks
// again (on every device change): both window programs fill their port box
// from it. The follower remembers the list the chooser was filled from last;
// a list equal to it (name by name, letter case counting) changes nothing,
// any other list fills the chooser anew. The first fill never chooses a port
// by itself; later ones, with the automatic update on, choose the first port
// of the new list that the last one did not hold. When the first fill comes
// is the program's own rule (TFirstFill).
#pragma once

#include <optional>
#include <string>
#include <vector>

// When a chooser is filled for the first time.
enum class TFirstFill {
    // The empty chooser counts as filled from an empty list: the first look
    // that finds ports fills it (TORVIK).
    FirstPorts,
    // The first look always fills it, also with no ports (ZOR).
    FirstLook,
};

class TPortFollower {
public:
    // The chooser filled anew.
    struct Fill {
        std::vector<std::string> ports; // its items
        int selected = -1;              // the item to select, -1 for none
        std::string chosen;             // the port chosen afterwards
        bool picked = false;            // chosen because it has just appeared
    };

    explicit TPortFollower(TFirstFill rule);

    // list: the ports now (nothing when they could not be listed, which
    // changes nothing); chosen: the port chosen now ("" for none; it may be
    // one the list does not hold, which stays chosen but unselected);
    // autoUpdate: whether a port that has just appeared is to be chosen.
    // Nothing when the chooser stays as it is.
    std::optional<Fill> Follow(const std::optional<std::vector<std::string>>& list,
                               const std::string& chosen, bool autoUpdate);

private:
    // The list the chooser was filled from last; nothing while no list
    // counts as filled.
    std::optional<std::vector<std::string>> last_;
    bool filled_ = false;
};
