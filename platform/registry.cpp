#include "platform/registry.h"

// Placeholder until the store is written: no key opens and nothing is kept.
namespace platform {

bool RegistryKey::Open(std::string_view) { return false; }
bool RegistryKey::Create(std::string_view) { return false; }
void RegistryKey::Close() { open_ = writable_ = false; }
std::optional<std::string> RegistryKey::ReadString(std::string_view, std::size_t) const {
    return std::nullopt;
}
std::optional<std::uint32_t> RegistryKey::ReadNumber(std::string_view) const { return std::nullopt; }
bool RegistryKey::WriteString(std::string_view, std::string_view) { return false; }
bool RegistryKey::WriteNumber(std::string_view, std::uint32_t) { return false; }

} // namespace platform
