/*
 * Resolves the configured converter to a runnable path. A name holding a slash is kept as given. A
 * bare name is looked up in each program folder in turn. An empty name falls back to sennox, then
 * to the first sennox.* entry in sorted order.
 */
#include "loader/converter_lookup.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <utility>

namespace {

// The first entry of folder called "sennox." followed by anything, in
// sorted order, that is an executable regular file.
std::string FirstSennoxFile(const std::string& folder) {
    std::vector<std::string> names;
    for (std::string& name : platform::FolderEntryNames(folder)) {
        // rfind from position 0 can only match at the start, so this is a prefix test: "sennox.x"
        // passes, "my.sennox.x" does not.
        if (name.rfind("sennox.", 0) == 0) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (platform::IsExecutableFile(folder + name)) {
            return folder + name;
        }
    }
    return {};
}

} // namespace

std::string FindConverter(const std::string& cfgPrg,
                          const std::vector<std::string>& programFolders) {
    std::string program = cfgPrg;
    platform::BackslashesToSlashes(program);
    if (program.find('/') != std::string::npos) {
        return program;
    }
    for (const std::string& folder : programFolders) {
        if (program.empty()) {
            if (platform::IsExecutableFile(folder + "sennox")) {
                return folder + "sennox";
            }
            if (std::string found = FirstSennoxFile(folder); !found.empty()) {
                return found;
            }
        } else if (platform::IsExecutableFile(folder + program)) {
            return folder + program;
        }
    }
    // With no folders to search, the configured text comes back as it is; with folders, a miss
    // gives the empty text.
    return programFolders.empty() ? program : std::string();
}
