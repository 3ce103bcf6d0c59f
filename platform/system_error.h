// The operating system's text for an error number (errno value).
#pragma once

#include <string>

namespace platform {

// The system's text for error as Latin-1, the encoding of message-box texts:
// in the user's language when that text fits Latin-1, else in English; for a
// number the system has no text for, "Unknown error <number>". Safe to call
// from any thread.
std::string SystemErrorText(int error);

// The text for a file write to path that failed with error: when path
// (links followed) names something that is no regular file, what stands
// there ("Is a folder, not a file", "Is a named pipe, not a regular file",
// and likewise for a device or a socket); otherwise SystemErrorText(error).
std::string FileWriteErrorText(const std::string& path, int error);

} // namespace platform
