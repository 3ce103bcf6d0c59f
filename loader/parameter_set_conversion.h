// Loading the chosen bootloader files and, when the configuration asks for
// it, converting a parameter-set file into a data section that is merged
// into them: the wizard's way from page "Start" to the box.
//
// The converter (sennox, or the configured program) runs hidden with three
// arguments: the parameter-set file, and a new temporary file "TVK....tmp"
// in the temporary folder that it fills with a data file. The wizard judges
// the result by that file alone, whatever the converter's exit code; the
// temporary file is removed on every path.
#pragma once

#include "forms/torvik_strings.h"
#include "library/bootloader_files.h"
#include "loader/loader_settings.h"
#include "platform/file_dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a step ended with: done, cancelled by the user, or the number of the
// message the window shows.
enum : int {
    kConversionDone = 0,
    kConversionCancelled = -1,
    kMsgInvalidInputFile = forms::tsInvalidInputFile,
    kMsgNoConverter = forms::tsNoConverter,
    kMsgNoTempFolder = forms::tsNoTempFolder,
    kMsgNoTempName = forms::tsNoTempName,
    kMsgConfigFileInvalid = forms::tsConfigFileInvalid,
};

// The services a conversion uses; tests replace them.
struct TConversionServices {
    // Lets the user choose the parameter-set file; nothing when cancelled.
    std::function<std::optional<std::string>(const platform::FileDialogRequest&)> chooseFile;
    // Whether the file carries the configured identification.
    std::function<bool(const std::string& path)> isConfigFile;
    // Runs the converter and waits for it (its exit code is not used).
    std::function<void(const std::string& program, const std::vector<std::string>& args)>
        runConverter;
    // The program's own path, the starting folder of the dialog unless
    // "sfxname" names a package.
    std::string programPath;
};

// Loads path into files: an archive gives all its files, any other
// bootloader file one. kMsgInvalidInputFile when it does not load.
int LoadBootloaderFiles(TBootloaderFiles& files, const std::string& path);

// Converts the parameter-set file and merges its data section into every
// file without one (with settings.FCfgMode 2 every data section is dropped
// first). lastCfgFile is the remembered parameter-set file: the dialog
// starts there, and it becomes the file converted once the converter's
// result has loaded. Does nothing when FCfgMode is 0. Cancelled when a
// termination signal came while the converter ran.
int ConvertParameterSet(TBootloaderFiles& files, const TLoaderSettings& settings,
                        std::string& lastCfgFile, const TConversionServices& services);

// The dialog in which the user chooses the parameter-set file.
platform::FileDialogRequest ParameterSetDialog(const TLoaderSettings& settings,
                                               const std::string& lastCfgFile,
                                               const std::string& programPath);
