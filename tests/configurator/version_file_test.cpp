// The version file beside the program: its Id decides whether it counts,
// and a program started through a link finds the files beside its real
// path.
#include "configurator/version_file.h"
#include "tools/file_contents.h"
#include "tools/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string VersionFile(const std::string& id, const std::string& version) {
    return "[Settings]\r\nId=" + id + "\r\nVersion=" + version + "\r\n";
}

TEST(ReadVersionFile, TakesTheVersionOnlyWithTheRightId) {
    struct Case {
        const char* what;
        std::string content; // empty: no file
        bool valid;
        std::string version; // after the read, starting from "before"
    };
    const Case cases[] = {
        {"the right Id", VersionFile(std::string(kVersionFileId), "1.4.2"), true, "1.4.2"},
        {"the Id in lower case", VersionFile("{22f3d7bb-9918-43da-9070-d7188b69bced}", "1.5"), true,
         "1.5"},
        {"another Id", VersionFile("{7C874E1A-30E1-44b3-9837-C3DFCEDC465E}", "9.9"), false,
         "before"},
        {"no Id", "[Settings]\r\nVersion=9.9\r\n", false, "before"},
        {"the Id in another section",
         "[Other]\r\nId=" + std::string(kVersionFileId) + "\r\nVersion=9.9\r\n", false, "before"},
        {"the right Id without a version",
         "[Settings]\r\nId=" + std::string(kVersionFileId) + "\r\n", true, ""},
        {"no file", "", false, "before"},
    };
    for (const Case& c : cases) {
        tools::TempDir dir;
        const std::string path = dir / "zor.cfg";
        if (!c.content.empty()) {
            tools::WriteFile(path, c.content);
        }
        std::string version = "before";
        EXPECT_EQ(ReadVersionFile(path, version), c.valid) << c.what;
        EXPECT_EQ(version, c.version) << c.what;
    }
}

TEST(VersionFilePath, FindsTheFileBesideTheRealProgramWhenStartedThroughALink) {
    tools::TempDir package;
    tools::TempDir bin;
    tools::WriteFile(package / "zor", "#!/bin/sh\n");
    tools::WriteFile(package / "zor.cfg", VersionFile(std::string(kVersionFileId), "7.1"));
    std::filesystem::create_symlink(package / "zor", bin / "zor");
    EXPECT_EQ(VersionFilePath(bin / "zor", ".cfg"), package / "zor.cfg");
    std::string version;
    EXPECT_TRUE(ReadVersionFile(VersionFilePath(bin / "zor", ".cfg"), version));
    EXPECT_EQ(version, "7.1");

    // A file beside the link itself comes first.
    tools::WriteFile(bin / "zor.cfg", VersionFile(std::string(kVersionFileId), "7.2"));
    EXPECT_EQ(VersionFilePath(bin / "zor", ".cfg"), bin / "zor.cfg");
    // A program named otherwise looks for its own name's files.
    EXPECT_EQ(VersionFilePath(bin / "zor.bin", ".ini"), bin / "zor.ini");
}

// A link with a name of its own finds the real program's version file,
// unless a file named after the link stands beside the link.
TEST(VersionFilePath, ALinkWithAnotherNameFindsTheRealProgramsFile) {
    tools::TempDir package;
    tools::TempDir bin;
    tools::WriteFile(package / "zor", "#!/bin/sh\n");
    tools::WriteFile(package / "zor.cfg", VersionFile(std::string(kVersionFileId), "7.1"));
    std::filesystem::create_symlink(package / "zor", bin / "zor-conf");
    std::filesystem::create_symlink("zor", package / "zor-local");
    for (const std::string& link : {bin / "zor-conf", package / "zor-local"}) {
        std::string version;
        EXPECT_TRUE(ReadVersionFile(VersionFilePath(link, ".cfg"), version)) << link;
        EXPECT_EQ(version, "7.1") << link;
    }
    tools::WriteFile(bin / "zor-conf.cfg", VersionFile(std::string(kVersionFileId), "7.2"));
    EXPECT_EQ(VersionFilePath(bin / "zor-conf", ".cfg"), bin / "zor-conf.cfg");
    EXPECT_EQ(VersionFilePath(bin / "zor-conf", ".ini"), bin / "zor-conf.ini")
        << "neither exists: the name beside the link";
}

} // namespace
