// Reading the process's environment.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of the environment variable name; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

} // namespace platform
