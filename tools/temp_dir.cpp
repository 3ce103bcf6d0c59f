/*
 * Creates a uniquely named folder with mkdtemp under $TMPDIR, or /tmp when that is unset or empty,
 * and deletes it with all its contents when the object is destroyed. The destructor first gives
 * the owner full rights on every folder so that remove_all can enter and empty them. It ignores
 * every filesystem error, so destruction never throws.
 */
#include "tools/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tools {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // With TMPDIR=/var/tmp the pattern is /var/tmp/zor-test-XXXXXX.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zor-test-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy rather
    // than the string's own buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Throwing here means no object exists, so the destructor never runs on an empty path_.
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // Every filesystem call below takes this error_code instead of throwing, because an exception
    // must not leave a destructor.
    std::error_code ignored;
    // Folders made read-only by a test must become writable to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    // The iterator lists only what lies inside path_, so the top folder's own rights are restored
    // separately.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tools
