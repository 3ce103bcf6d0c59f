// A package folder as a real installation has it, made for one test: the
// build's torvik.bin and sennox, the example torvik.cfg with lines of the
// test's own appended (the wizard connects and confirms by itself), and the
// example firmware that fits the simulated box.
#pragma once

#include "tools/temp_dir.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tools {

// torvik.cfg's lines that let the wizard run alone: connect as soon as it
// is shown, confirm page "Info" and close after the run.
inline constexpr char kUnattendedLoader[] = "StartPage=2\nAutoConfirmation=7\n";

struct LoaderPackageSpec {
    // Appended to the example torvik.cfg (its section Settings is the file's
    // last).
    std::string extraConfig = kUnattendedLoader;
    // The folders of the build's programs and of the sources; empty: the
    // test's own (tools::BinDir and SourceDir).
    std::string binDir;
    std::string sourceDir;
    // The firmware's blocks (the example firmware has 48).
    std::size_t firmwareBlocks = 48;
};

class LoaderPackage {
public:
    explicit LoaderPackage(const LoaderPackageSpec& spec = {});

    const std::string& Folder() const { return dir_.Path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    tools::TempDir dir_;
};

using Page = std::array<std::uint8_t, 256>;

// The data page 0xDD of the data file that the build's sennox (in binDir,
// empty: tools::BinDir()) makes from the parameter-set file at path; nothing
// when sennox fails.
std::optional<Page> SennoxParameterPage(const std::string& setPath, const std::string& binDir = {});

} // namespace tools
