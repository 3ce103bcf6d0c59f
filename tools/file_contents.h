// Whole-file helpers for tests that go through the file system.
//
//   tools::TempDir dir;
//   tools::WriteFile(dir / "set.ini", "[Settings]\n");
//   EXPECT_EQ(tools::ReadFile(dir / "set.ini"), "[Settings]\n");
#pragma once

#include <filesystem>
#include <string>

namespace tools {

// Writes bytes as the whole file at path, making its folder when missing;
// throws when the file cannot be written.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The whole file at path; empty when it is missing or cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Leaves a Unix socket's entry at path (bound, then closed); throws when it
// cannot be made.
void MakeSocketEntry(const std::filesystem::path& path);

} // namespace tools
