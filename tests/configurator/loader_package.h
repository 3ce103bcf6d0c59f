// A package folder as a real installation has it, made for one test: the
// build's torvik.bin and sennox, the example torvik.cfg with lines of the
// test's own appended (the wizard connects and confirms by itself), and the
// example firmware that fits the simulated box.
#pragma once

#include "tests/support/temp_dir.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zor_test {

// torvik.cfg's lines that let the wizard run alone: connect as soon as it
// is shown, confirm page "Info" and close after the run.
inline constexpr char kUnattendedLoader[] = "StartPage=2\nAutoConfirmation=7\n";

class LoaderPackage {
public:
    // extraConfig is appended to the example torvik.cfg (its section Settings
    // is the file's last).
    explicit LoaderPackage(const std::string& extraConfig = kUnattendedLoader);

    const std::string& Folder() const { return dir_.Path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    test_support::TempDir dir_;
};

using Page = std::array<std::uint8_t, 256>;

// The data page 0xDD of the data file that the build's sennox makes from the
// parameter-set file at path; nothing when sennox fails.
std::optional<Page> SennoxParameterPage(const std::string& setPath);

} // namespace zor_test
