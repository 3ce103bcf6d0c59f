/*
 * Runs the add or merge batch mode. ProcessBatchModes reads the mode words from the leading dash
 * arguments and takes the rest as inputs followed by the output. RunMerge or RunAdd then combines
 * them in order, and its result becomes LoaderExitCode; when both words appear, merge is run.
 * Either stops at the first input that does not load, without writing the output.
 */
#include "loader/batch_modes.h"

#include "library/bootloader_file.h"
#include "library/bootloader_files.h"
#include "loader/loader_exit_code.h"

#include <cstddef>

namespace {

// Two inputs and one output at least, for example "a b out".
constexpr std::size_t kMinFileArguments = 3;

TLoaderExitCode RunMerge(const std::vector<std::string>& files) {
    TBootloaderFile result;
    result.ResetData();
    result.ResetFirmware();
    if (!result.Load(files.front())) {
        return kExitInputDoesNotLoad;
    }
    // The loop stops before the last entry, the output: for "a b c out", b and then c are merged
    // into a.
    for (std::size_t i = 1; i + 1 < files.size(); ++i) {
        TBootloaderFile next;
        next.ResetData();
        next.ResetFirmware();
        if (!next.Load(files[i])) {
            return kExitInputDoesNotLoad;
        }
        if (!result.Merge(next)) {
            return kExitMergeRefused;
        }
    }
    return result.Save(files.back()) ? kExitWritten : kExitWriteFailed;
}

TLoaderExitCode RunAdd(const std::vector<std::string>& files) {
    TBootloaderFiles result;
    if (!result.Load(files.front())) {
        return kExitInputDoesNotLoad;
    }
    for (std::size_t i = 1; i + 1 < files.size(); ++i) {
        TBootloaderFiles next;
        if (!next.Load(files[i])) {
            return kExitInputDoesNotLoad;
        }
        result.insert(result.end(), next.begin(), next.end());
    }
    return result.Save(files.back()) ? kExitWritten : kExitWriteFailed;
}

} // namespace

void ProcessBatchModes(const std::vector<std::string>& args) {
    bool add = false;
    bool merge = false;
    std::size_t first = 0;
    for (; first < args.size(); ++first) {
        const std::string& arg = args[first];
        if (arg.empty() || arg[0] != '-') {
            break;
        }
        std::size_t skip = 1;
        if (arg.size() > 1 && arg[1] == '-') {
            skip = 2;
        }
        const std::string word = arg.substr(skip);
        if (word == "add") {
            add = true;
        } else if (word == "merge") {
            merge = true;
        }
    }
    if (!add && !merge) {
        return;
    }
    // first is the index just past the dash arguments, so files holds only the inputs and the
    // output.
    const std::vector<std::string> files(args.begin() + static_cast<std::ptrdiff_t>(first),
                                         args.end());
    if (files.size() < kMinFileArguments) {
        LoaderExitCode = kExitTooFewFiles;
        return;
    }
    LoaderExitCode = merge ? RunMerge(files) : RunAdd(files);
}
