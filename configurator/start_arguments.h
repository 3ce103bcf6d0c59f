// The parameter-set files named at ZOR's start: the process's arguments and
// the words of the environment variable "sfxcmd" that a self-extracting
// package sets. Each list stands like a process's arguments, its first
// element in the place of the program and never tried. Options (elements
// that begin with "-") at the front are skipped and have no effect; their
// values are not skipped with them. The remaining elements are tried as
// files in order until one opens; once a file has opened from the
// arguments, no later list is tried.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The elements of list that are tried as files: from the second on, after
// the options at the front.
std::vector<std::string> ArgumentFiles(const std::vector<std::string>& list);

// The two lists tried in turn: argv without its empty elements, then the
// words of sfxcmd (none when it is not set).
std::vector<std::vector<std::string>> StartArgumentLists(const std::vector<std::string>& argv,
                                                         const std::optional<std::string>& sfxcmd);

class TArgumentFiles {
public:
    // Opens a file; true when it was shown.
    using OpenFile = std::function<bool(const std::string& path)>;

    // Tries the files of list with open until one opens, unless a file has
    // already opened from the arguments.
    void OpenFromArguments(const std::vector<std::string>& list, const OpenFile& open);

    // A file has opened from the arguments.
    bool Opened() const { return opened_; }

private:
    bool opened_ = false;
};
