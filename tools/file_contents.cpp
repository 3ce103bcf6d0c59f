/*
 * Whole-file helpers for tests. WriteFile makes missing parent folders, truncates the file and
 * throws on a failed write. ReadFile returns everything the file holds, or an empty string when it
 * cannot be opened. MakeSocketEntry binds a Unix socket to leave its entry in the file system.
 */
#include "tools/file_contents.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tools {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MakeSocketEntry(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The check counts the terminating null that memcpy copies, so a name of exactly sizeof
    // sun_path characters is refused.
    if (name.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + name);
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The descriptor is closed whether or not bind worked; a bound entry stays behind on disk
    // after close.
    if (fd >= 0) {
        close(fd);
    }
    if (!bound) {
        throw std::runtime_error("cannot make a socket at " + name);
    }
}

} // namespace tools
