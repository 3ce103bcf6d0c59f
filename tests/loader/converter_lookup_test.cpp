/*
 * Tests FindConverter against real files in a temporary folder. With an empty name it looks
 * through the given folders in order for sennox, and failing that for an executable
 * sennox.<something>. A configured name is completed from those folders, or taken as it stands
 * with its backslashes turned into slashes.
 */
#include "loader/converter_lookup.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using tools::TempDir;

// Writes a tiny shell script and makes it executable (0755) or only readable (0644), so that the
// lookup's execute check can be tried either way.
void Program(const std::string& path, bool executable = true) {
    tools::WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(ConverterLookup, FindsSennoxBesideTheProgram) {
    TempDir dir;
    const std::string a = dir / "bin/";
    const std::string b = dir / "real/";
    Program(b + "sennox");
    // Only in the real folder: found there.
    EXPECT_EQ(FindConverter("", {a, b}), b + "sennox");
    // In the folder as invoked: that one wins.
    Program(a + "sennox");
    EXPECT_EQ(FindConverter("", {a, b}), a + "sennox");
}

TEST(ConverterLookup, WithoutSennoxTakesTheFirstExecutableSennoxDotSomethingInSortedOrder) {
    TempDir dir;
    const std::string f = dir / "bin/";
    Program(f + "sennox.sh", false); // not executable
    Program(f + "sennox.cmd");
    Program(f + "sennox.zz");
    ::mkdir((f + "sennox.aa").c_str(), 0755); // a folder
    Program(f + "sennoxx");
    // In sorted order the candidates are sennox.aa, sennox.cmd, sennox.sh and sennox.zz. The
    // folder sennox.aa is passed over, so sennox.cmd wins, while sennoxx has no dot and is never a
    // candidate.
    EXPECT_EQ(FindConverter("", {f}), f + "sennox.cmd");
}

TEST(ConverterLookup, AConfiguredProgramIsCompletedOrTakenAsItStands) {
    TempDir dir;
    const std::string f = dir / "bin/";
    Program(f + "conv");
    Program(f + "plain", false);
    EXPECT_EQ(FindConverter("conv", {f}), f + "conv");
    // A bare name that is missing or not executable in every folder gives the empty text.
    EXPECT_EQ(FindConverter("missing", {f}), "");
    EXPECT_EQ(FindConverter("plain", {f}), "");
    EXPECT_EQ(FindConverter("/opt/tools/conv", {f}), "/opt/tools/conv");
    EXPECT_EQ(FindConverter("tools\\conv", {f}), "tools/conv");
    EXPECT_EQ(FindConverter("", {f}), "");
}

} // namespace
