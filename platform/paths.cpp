/*
 * Builds absolute paths and finds files relative to the running program with POSIX calls.
 * ProgramPath turns argv[0] into an absolute path, through a $PATH search for a bare name or by
 * textual folding against the current folder. ProgramFolders, FileBesideProgram and
 * FileNamedAfterProgram build on it and add the location behind any symbolic link, found with
 * realpath, as a second place to look. The temporary-folder helpers read $TMPDIR, and
 * CreateTempFile makes files with mkostemps. The name helpers only split text at the last "/" or
 * "." and never touch the file system.
 */
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string CurrentFolder() {
    // Starts at PATH_MAX and doubles on ERANGE. Past about 1 MiB, or on any other error (the
    // folder removed, for one), the result is "/" rather than a failure.
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves name as it is, so a relative name stays relative.
    if (IsAbsolutePath(name) || folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string AbsolutePath(const std::string& path) {
    const std::string full = IsAbsolutePath(path) ? path : JoinPath(CurrentFolder(), path);
    std::vector<std::string> parts;
    std::size_t i = 0;
    // The <= also visits the part after the last "/"; i becomes size + 1 and ends the loop. Under
    // "/home", "a/./b/../c" folds to "/home/a/c".
    while (i <= full.size()) {
        std::size_t j = full.find('/', i);
        if (j == std::string::npos) {
            j = full.size();
        }
        const std::string part = full.substr(i, j - i);
        // A ".." at the root is dropped, so "/../a" gives "/a".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += "/" + p;
    }
    // A path that folds to no parts, such as "/..", gives "/".
    return out.empty() ? "/" : out;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to an executable counts; access checks the permissions of the
    // real user and group.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindExecutableOnPath(const std::string& name) {
    // A name with "/" is a path, not a command to search for; ProgramPath folds it instead.
    if (name.empty() || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const char* pathVar = std::getenv("PATH");
    // An unset PATH counts as empty, and the loop then tries one empty entry: the current folder.
    const std::string search = pathVar != nullptr ? pathVar : "";
    std::size_t i = 0;
    while (i <= search.size()) {
        std::size_t j = search.find(':', i);
        if (j == std::string::npos) {
            j = search.size();
        }
        const std::string dir = search.substr(i, j - i);
        // PATH "/bin::/usr/bin" tries "/bin/x", then "./x", then "/usr/bin/x".
        const std::string candidate = JoinPath(dir.empty() ? "." : dir, name);
        if (IsExecutableFile(candidate)) {
            // Folding turns "./x" into a full path; symbolic links stay as they are.
            return AbsolutePath(candidate);
        }
        i = j + 1;
    }
    return std::nullopt;
}

std::string ProgramPath(const char* argv0) {
    const std::string name = argv0 != nullptr ? argv0 : "";
    // A null or empty argv0 gives the current folder's own path, because AbsolutePath of "" folds
    // to it.
    if (auto found = FindExecutableOnPath(name)) {
        return *found;
    }
    return AbsolutePath(name);
}

std::string ProgramFolder(const char* argv0) {
    return FolderPart(ProgramPath(argv0));
}

std::vector<std::string> ProgramFolders(const char* argv0) {
    const std::string path = ProgramPath(argv0);
    // ProgramPath always begins with "/", so this first folder is never empty.
    std::vector<std::string> folders{FolderPart(path)};
    // Empty when the path cannot be resolved; only the first folder is then returned.
    const std::string real = RealPath(path);
    if (!real.empty()) {
        const std::string realFolder = FolderPart(real);
        // Compare the folders themselves, not their spellings.
        struct stat a {
        }, b{};
        // Device and inode numbers identify the folders themselves, so two spellings of one folder
        // count once. When either stat fails, the folders count as different and the real one is
        // added.
        const bool same = stat(folders[0].c_str(), &a) == 0 && stat(realFolder.c_str(), &b) == 0 &&
                          a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!same && !realFolder.empty()) {
            folders.push_back(realFolder);
        }
    }
    return folders;
}

std::string FileBesideProgram(const char* argv0, const std::string& name) {
    const std::vector<std::string> folders = ProgramFolders(argv0);
    for (const std::string& folder : folders) {
        struct stat st {};
        // lstat does not follow the entry itself, so a dangling symbolic link still counts as
        // present.
        if (lstat((folder + name).c_str(), &st) == 0) {
            return folder + name;
        }
    }
    // The list always holds at least the folder of ProgramPath.
    return folders.front() + name;
}

std::string FileNamedAfterProgram(const char* argv0, const std::string& ext) {
    const std::string invoked = ProgramPath(argv0);
    // Keeps the name the program was invoked by, for example a link's own name.
    const std::string asInvoked = ChangeFileExt(invoked, ext);
    struct stat st {};
    if (lstat(asInvoked.c_str(), &st) == 0) {
        return asInvoked;
    }
    // The real path is tried only when no entry exists under the invoked name.
    const std::string real = RealPath(invoked);
    if (!real.empty()) {
        std::string beside = ChangeFileExt(real, ext);
        if (lstat(beside.c_str(), &st) == 0) {
            return beside;
        }
    }
    return asInvoked;
}

std::string TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An empty $TMPDIR counts as unset.
    std::string folder = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    // Trailing slashes go, but a lone "/" stays: "///" gives "/" and "/tmp/" gives "/tmp".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string TempFolderWithin(std::size_t maxLength) {
    std::string folder = TempFolder();
    // The length must be strictly below maxLength: with 10, "/var/tmp" (8 bytes) passes, while
    // "/var/tmp/x1" (11 bytes) and any relative $TMPDIR give empty.
    if (folder.empty() || folder.size() >= maxLength || !IsAbsolutePath(folder)) {
        return {};
    }
    return folder;
}

std::string CreateTempFile(const std::string& prefix, const std::string& suffix) {
    std::string path = JoinPath(TempFolder(), prefix + "XXXXXX" + suffix);
    // mkostemps rewrites the six X in path's own buffer. The suffix length tells it where they
    // end, and the file is created new with owner-only permissions.
    const int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // Only the name is handed back; the empty file stays on disk for the caller.
    close(fd);
    return path;
}

void BackslashesToSlashes(std::string& path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
}

std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b.txt" gives "b.txt"; "b.txt" with no slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a/", "/x" gives "/", and "name" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    const std::string name = FileNamePart(path);
    // "a.tar.gz" gives "a.tar", and ".bashrc" gives the empty text.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so ext is appended.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ext;
    }
    return path.substr(0, dot) + ext;
}

std::string RealPath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    // With a null buffer, realpath allocates the result with malloc; it is freed after the copy.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace platform
