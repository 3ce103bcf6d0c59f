/*
 * Gives each fuzz process one scratch file, named after its process id under TMPDIR (or /tmp when
 * TMPDIR is unset or empty). Each PutFile call rewrites the whole file.
 */
#include "fuzz/fuzz_file.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

namespace {

struct ScratchFile {
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zor-fuzz-" +
               std::to_string(getpid()) + ".in";
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path;
};

} // namespace

const std::string& PutFile(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and destroyed at exit, which unlinks the file. The returned path
    // refers to this static, so it stays valid between calls.
    static ScratchFile file;
    // Opened by name each time: a reader under test may have replaced it.
    const int fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(file.path.c_str());
        std::abort();
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so loop until all are out. Abort on an error or a
    // zero-length write so a harness never reads a short file.
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror("write");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return file.path;
}

} // namespace fuzz
