// SENNOX's run: parameter-set file in, data file out, and, when the set
// names a firmware file that exists, a merge of firmware and data through
// the loader ("torvikc -m" when it stands next to the converter, else
// "torvik --merge"). Each input error is one line on standard output; the
// exit code is 0 on success and 1 otherwise.
#pragma once

#include <string>

namespace converter {

// The whole run; returns the exit code.
int RunConverter(int argc, char* argv[]);

// Turns every "\" of path into "/" (platform::BackslashesToSlashes), then
// appends extension (with its dot) when the file name part of path holds no
// "."; a dot in a folder name does not count.
void AddDefaultExtension(std::string& path, const std::string& extension);

// True when path is a regular file that opens for reading.
bool FileIsReadable(const std::string& path);

// Resolves name against the folder of reference, in place. Every "\" of name
// becomes "/" first; a name holding a "/" then counts as found. Otherwise
// the candidate "folder of reference + name" replaces name when it is
// readable. False (name unchanged) when reference has no folder or the
// candidate is not readable or longer than a path may be.
bool FindFileNear(std::string& name, const std::string& reference);

// The output path with the first "." of its file name and all after it
// replaced by ".$fw" (appended when the file name holds no ".").
std::string MergeTempName(const std::string& output);

} // namespace converter
