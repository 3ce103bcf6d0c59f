#include "platform/port_path.h"

#include "platform/paths.h"
#include "platform/serial.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Links followed before a path counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

// The folder with every symbolic link resolved; the folder as written
// (folded) when it does not exist.
std::string ResolvedFolder(const std::string& folder) {
    const std::string absolute = AbsolutePath(folder.empty() ? std::string(".") : folder);
    const std::string real = RealPath(absolute);
    return real.empty() ? absolute : real;
}

// The target of a symbolic link; empty when path is no link.
std::string LinkTarget(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return {};
    }
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

} // namespace

std::string PortNameFromPath(const std::string& text) {
    if (text.find('/') == std::string::npos || text.size() >= PATH_MAX) {
        return text;
    }
    const std::string deviceFolder = ResolvedFolder(DeviceFolder());
    std::string path = AbsolutePath(text);
    for (int links = 0; links <= kMaxLinks; ++links) {
        const std::string name = FileNamePart(path);
        if (name.empty()) {
            return text;
        }
        const std::string folder = ResolvedFolder(FolderPart(path));
        if (folder == deviceFolder) {
            return name;
        }
        const std::string target = LinkTarget(path);
        if (target.empty()) {
            return text;
        }
        path = AbsolutePath(IsAbsolutePath(target) ? target : JoinPath(folder, target));
    }
    return text;
}

} // namespace platform
