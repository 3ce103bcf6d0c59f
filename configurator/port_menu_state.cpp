#include "configurator/port_menu_state.h"

#include "library/port_list.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kPortListBytes = 1024;

} // namespace

std::optional<std::vector<std::string>> ListSerialPorts() {
    std::array<char, kPortListBytes> buffer{};
    if (EnumSerialPorts(buffer.data(), kPortListBytes) == 0) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < buffer.size() && buffer[at] != '\0') {
        const std::size_t length = strnlen(buffer.data() + at, buffer.size() - at);
        names.emplace_back(buffer.data() + at, length);
        at += length + 1;
    }
    return names;
}

std::optional<TPortMenuState::Rebuild>
TPortMenuState::Refresh(const std::optional<std::vector<std::string>>& list,
                        const std::vector<std::string>& shown, const std::string& port,
                        bool autoUpdate) {
    if (!list || (remembered_ && *remembered_ == *list)) {
        return std::nullopt;
    }
    remembered_ = *list;
    Rebuild rebuild{*list, port};
    if (firstCall_) {
        firstCall_ = false;
    } else if (autoUpdate) {
        const auto added = std::find_if(list->begin(), list->end(), [&](const std::string& name) {
            return std::find(shown.begin(), shown.end(), name) == shown.end();
        });
        if (added != list->end()) {
            rebuild.port = *added;
        }
    }
    return rebuild;
}
