// Files a programming run leaves for a test to look at.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace zor_test {

// The lines of a text file.
inline std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The temporary files "<prefix>*.tmp" in folder, for each prefix given
// (ZOR's own are "ZOR", TORVIK's "TVK").
inline std::vector<std::string>
TemporaryFiles(const std::string& folder, std::initializer_list<const char*> prefixes = {"ZOR"}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        for (const char* prefix : prefixes) {
            if (name.starts_with(prefix) && name.ends_with(".tmp")) {
                names.push_back(name);
            }
        }
    }
    return names;
}

} // namespace zor_test
