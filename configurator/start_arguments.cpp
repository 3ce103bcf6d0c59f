#include "configurator/start_arguments.h"

#include "library/command_words.h"

std::vector<std::string> ArgumentFiles(const std::vector<std::string>& list) {
    std::size_t first = 1;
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

void TArgumentFiles::CollectArguments(const std::vector<std::string>& argv,
                                      const std::optional<std::string>& sfxcmd,
                                      const OpenFile& open) {
    std::vector<std::string> list;
    for (const std::string& argument : argv) {
        if (!argument.empty()) {
            list.push_back(argument);
        }
    }
    OpenFromArguments(list, open);
    OpenFromArguments(SplitCommandWords(sfxcmd.value_or("")), open);
}
