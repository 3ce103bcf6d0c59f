/*
 * Lists the machine's serial ports into a fixed buffer, and on each device change decides whether
 * the port menu must be rebuilt and which port ends up chosen.
 */
#include "configurator/port_menu_state.h"

#include "library/port_list.h"

#include <array>

namespace {

constexpr std::uint32_t kPortListBytes = 1024;

} // namespace

std::optional<std::vector<std::string>> ListSerialPorts() {
    std::array<char, kPortListBytes> buffer{};
    if (EnumSerialPorts(buffer.data(), kPortListBytes) == 0) {
        return std::nullopt;
    }
    return PortListNames(buffer.data(), buffer.size());
}

std::optional<TPortMenuState::Rebuild>
TPortMenuState::Refresh(const std::optional<std::vector<std::string>>& list,
                        const std::vector<std::string>& shown, const std::string& port,
                        bool autoUpdate) {
    // A failed listing or an unchanged list leaves the menu as it is; remembered_ is empty before
    // the first refresh, so that refresh always goes on.
    if (!list || (remembered_ && *remembered_ == *list)) {
        return std::nullopt;
    }
    remembered_ = *list;
    // The first refresh picks no new port, whatever the automatic update says.
    const TPortSelection selection =
        SelectPortAfterChange(*list, shown, port, autoUpdate && !firstCall_);
    firstCall_ = false;
    // The chosen port stays unless the selection picked a new one, which its index then names in
    // the list.
    Rebuild rebuild{*list, port, selection.index};
    if (selection.picked) {
        rebuild.port = (*list)[static_cast<std::size_t>(selection.index)];
    }
    return rebuild;
}
