// Writing a file so that it is either complete or untouched: the bytes go to
// a temporary file in the target's folder, which replaces the target by
// rename only when everything was written and flushed; the folder is then
// synced too, so that the rename itself survives a power cut. A failed or
// abandoned write removes the temporary file and leaves an existing target as
// it was. Every name the folder takes can be written: the temporary file's
// name starts with as much of the target's name as the folder's name limit
// leaves room for.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace platform {

// What a write does when the target path is a symbolic link.
enum class LinkPolicy {
    ReplaceTarget, // the linked file is replaced and the link stays
    // The entry at the path is replaced itself: a link (its target is not
    // touched), and also a named pipe or a socket, which hold no content of
    // their own; neither is ever opened. A folder or a device stays.
    ReplaceEntry,
};

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile(); // discards an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside path. When path is a symbolic link,
    // the file it links to is the target and the link stays, unless links
    // says ReplaceEntry. False when the target exists but could not be opened
    // for writing (IsWriteProtected of platform/files.h: a file made
    // read-only is never replaced), when it is no regular file (errno EISDIR
    // for a folder, EINVAL for a device or, unless links says ReplaceEntry,
    // a pipe or a socket) or when the folder cannot take a new file; errno
    // says why, and the target is not touched.
    bool Open(const std::string& path, LinkPolicy links = LinkPolicy::ReplaceTarget);

    // The stream to write to; null before Open or after Commit/Discard.
    std::FILE* Stream() const { return stream_; }

    // Writes count bytes; false on a short write. A failed write makes Commit fail.
    bool Write(const void* data, std::size_t count);

    // Flushes, syncs and renames the file over the target, then syncs the
    // folder. False (errno says why) when any write failed or the file could
    // not be completed; the target is then unchanged and the temporary file
    // removed. False also when the folder could not be synced after the
    // rename: the target holds the new content then, but it may not survive
    // a power cut.
    bool Commit();

    // Removes the temporary file; the target is unchanged.
    void Discard();

private:
    void Release();

    std::FILE* stream_ = nullptr;
    int folder_ = -1;  // the target's folder, open while a file is
    std::string name_; // the target's name in it
    std::string temp_; // the temporary file's name in it
    bool failed_ = false;
};

// Writes count bytes as the whole new content of path through AtomicFile.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t count);

// Writes what write puts into a stream as the whole new content of path. The
// stream is held in memory and may be sought back in; the file is written
// only when write returns true and the stream took every byte, so a writer
// that fails leaves an existing file untouched.
bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(std::ostream& out)>& write);

} // namespace platform
