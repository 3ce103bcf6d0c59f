/*
 * Picks parameter-set files out of start lists. ArgumentFiles skips the program's place and the
 * leading options, and StartArgumentLists builds the argv list and the sfxcmd list. One
 * TArgumentFiles object is given each list in turn, and its flag stops the later lists once a file
 * has opened.
 */
#include "configurator/start_arguments.h"

#include "library/command_words.h"

std::vector<std::string> ArgumentFiles(const std::vector<std::string>& list) {
    std::size_t first = 1;
    // An empty element is not an option and stops the skipping. For example, {"zor", "-p", "COM1",
    // "a.set"} yields {"COM1", "a.set"}, because the option's value is tried as a file.
    while (first < list.size() && !list[first].empty() && list[first].front() == '-') {
        ++first;
    }
    if (first >= list.size()) {
        return {};
    }
    return {list.begin() + static_cast<std::ptrdiff_t>(first), list.end()};
}

void TArgumentFiles::OpenFromArguments(const std::vector<std::string>& list, const OpenFile& open) {
    const std::vector<std::string> files = ArgumentFiles(list);
    if (opened_) {
        return;
    }
    for (const std::string& file : files) {
        if (open(file)) {
            opened_ = true;
            return;
        }
    }
}

std::vector<std::vector<std::string>> StartArgumentLists(const std::vector<std::string>& argv,
                                                         const std::optional<std::string>& sfxcmd) {
    std::vector<std::string> arguments;
    for (const std::string& argument : argv) {
        if (!argument.empty()) {
            arguments.push_back(argument);
        }
    }
    return {arguments, SplitCommandWords(sfxcmd.value_or(""))};
}
