// An environment variable set (or unset) for the life of an object and given
// back its earlier value afterwards. Make it before any thread starts: the
// environment is not safe to change while other threads read it.
//
//   test_support::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path()};
//   test_support::ScopedEnv noSfx{"sfxcmd", std::nullopt};
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (previous_) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace test_support
