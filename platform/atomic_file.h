// Writing a file so that it is either complete or untouched: the bytes go to
// a temporary file in the target's folder, which replaces the target by
// rename only when everything was written and flushed. A failed or abandoned
// write removes the temporary file and leaves an existing target as it was.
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
    // read-only is never replaced) or when the folder cannot take a new
    // file; the target is not touched then.
    bool Open(const std::string& path, LinkPolicy links = LinkPolicy::ReplaceTarget);

    // The stream to write to; null before Open or after Commit/Discard.
    std::FILE* Stream() const { return stream_; }

    // Writes count bytes; false on a short write. A failed write makes Commit fail.
    bool Write(const void* data, std::size_t count);

    // Flushes, syncs and renames the file over the target. False when any
    // write failed or the file could not be completed; the target is then
    // unchanged and the temporary file removed.
    bool Commit();

    // Removes the temporary file; the target is unchanged.
    void Discard();

private:
    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string temp_;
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
