/*
 * Turns each port list into a chooser fill by comparing it with the last list, kept in last_. It
 * lets SelectPortAfterChange pick a new port only once filled_ has been set by an earlier fill.
 */
#include "library/port_follower.h"

#include "library/port_list.h"

TPortFollower::TPortFollower(TFirstFill rule) {
    // An engaged empty last list makes a first look that finds no ports equal to it, so nothing is
    // filled.
    if (rule == TFirstFill::FirstPorts) {
        last_.emplace();
    }
}

std::optional<TPortFollower::Fill>
TPortFollower::Follow(const std::optional<std::vector<std::string>>& list,
                      const std::string& chosen, bool autoUpdate) {
    if (!list || last_ == list) {
        return std::nullopt;
    }
    const std::vector<std::string> shown = last_.value_or(std::vector<std::string>{});
    last_ = list;
    const TPortSelection selection =
        SelectPortAfterChange(*list, shown, chosen, autoUpdate && filled_);
    filled_ = true;
    Fill fill{*list, selection.index, chosen, selection.picked};
    if (selection.picked) {
        fill.chosen = (*list)[static_cast<std::size_t>(selection.index)];
    }
    return fill;
}
