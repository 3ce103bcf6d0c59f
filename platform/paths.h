// Paths: the program's own folder, the temporary folder and file-name
// helpers. "/" is the separator; a path is absolute when it begins with "/".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The current working folder, without a trailing "/" (except for "/").
std::string CurrentFolder();

// The full path of the running program from its argv[0]: a path that holds a
// "/" is resolved against the current folder; a bare name (a program found
// along PATH) is looked up along PATH, and resolved against the current
// folder when not found there. The program's own name is kept (a copy named
// "torvik.bin" stays "torvik.bin"); "." and ".." parts are folded.
std::string ProgramPath(const char* argv0);

// True when path names a regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// The first executable regular file called name in the folders of $PATH (an
// empty entry is the current folder), as an absolute path. A name holding a
// "/" is not searched. Nothing is added to the name.
std::optional<std::string> FindExecutableOnPath(const std::string& name);

// The folder of ProgramPath, with a trailing "/".
std::string ProgramFolder(const char* argv0);

// The folders in which the program finds the files that stand beside it
// (its configuration, the converter, the loader copy), each with a trailing
// "/": the folder of ProgramPath(argv0) and, when the program was started
// through a symbolic link (a package's link in /usr/bin), the folder of its
// real path after it. Folders that are the same appear once.
std::vector<std::string> ProgramFolders(const char* argv0);

// The path of name beside the program: in the first of ProgramFolders where
// such an entry exists, else in the first folder.
std::string FileBesideProgram(const char* argv0, const std::string& name);

// The file named after the program with the extension ext (its
// configuration or version file): beside the program as invoked, under the
// name it was invoked by; when no such entry exists, beside its real path
// under the real program's own name (a link "zor-conf" to /opt/zor/zor finds
// /opt/zor/zor.cfg); when neither exists, the first.
std::string FileNamedAfterProgram(const char* argv0, const std::string& ext);

// $TMPDIR when it is set and not empty, else "/tmp"; without a trailing "/".
std::string TempFolder();

// The temporary folder as the programs use it for their own temporary files:
// TempFolder() when it is an absolute path shorter than maxLength bytes
// (the room both programs leave for a path), else empty.
std::string TempFolderWithin(std::size_t maxLength);

// Creates a new empty file "<folder>/<prefix>XXXXXX<suffix>" in TempFolder()
// (the X replaced by letters and digits that make a new name) and returns its
// path; empty when that failed.
std::string CreateTempFile(const std::string& prefix, const std::string& suffix = "");

// path joined to a relative name with one "/"; an absolute name stays alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// path with "." and ".." parts and repeated "/" folded, made absolute
// against the current folder. No symbolic link is followed.
std::string AbsolutePath(const std::string& path);

bool IsAbsolutePath(const std::string& path);

// Turns every "\" into "/" in place, so that paths written on Windows resolve.
void BackslashesToSlashes(std::string& path);

// The part after the last "/" (the whole path when there is none).
std::string FileNamePart(const std::string& path);

// The part up to and including the last "/" (empty when there is none).
std::string FolderPart(const std::string& path);

// The file name without its last "." and what follows; a dot in a folder
// name does not count.
std::string BaseName(const std::string& path);

// path with the extension of its file-name part (from its last ".")
// replaced by ext, or ext appended when the name has none; a dot in a folder
// name does not count ("/opt/zor-1.2/torvik.bin" with ".cfg" gives
// "/opt/zor-1.2/torvik.cfg", "/opt/zor-1.2/torvik" gives ".../torvik.cfg").
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The absolute path with every symbolic link resolved; empty when path does
// not exist or cannot be resolved.
std::string RealPath(const std::string& path);

} // namespace platform
