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
        Set(value);
    }
    ~ScopedEnv() { Set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again (nullopt: unset); the earlier value still
    // comes back at the end.
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace test_support
