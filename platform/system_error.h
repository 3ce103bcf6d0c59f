// The operating system's text for an error number (errno value).
#pragma once

#include <string>

namespace platform {

// The system's text for error as Latin-1, the encoding of message-box texts:
// in the user's language when that text fits Latin-1, else in English; for a
// number the system has no text for, "Unknown error <number>". Safe to call
// from any thread.
std::string SystemErrorText(int error);

} // namespace platform
