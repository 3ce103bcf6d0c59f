// Files a programming run leaves for a test to look at.
#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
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

// While it lives, no file of this process may grow beyond bytes: a write
// past it fails with EFBIG, as on a full disk (SIGXFSZ ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

} // namespace zor_test
