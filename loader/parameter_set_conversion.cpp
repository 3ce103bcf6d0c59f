/*
 * Behind Next, LoadBootloaderFiles fills the file set and ConvertParameterSet, when FCfgMode asks
 * for it, gets a parameter-set file from the settings or from ParameterSetDialog, runs the
 * converter through the injected services into a temporary file and merges its data section into
 * every file lacking one. Each step returns kConversionDone, kConversionCancelled or a message
 * number.
 */
#include "loader/parameter_set_conversion.h"

#include "loader/package_path.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/termination_signal.h"

namespace {

// Longest path the temporary folder and file may have.
constexpr std::size_t kMaxPath = 260;

// Removes the temporary file when the conversion leaves, on every path.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
    ~TempFileGuard() { platform::RemoveFile(path_); }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

private:
    std::string path_;
};

} // namespace

int LoadBootloaderFiles(TBootloaderFiles& files, const std::string& path) {
    // A failed load gives kMsgInvalidInputFile; no finer reason is passed on.
    return files.Load(path) ? kConversionDone : kMsgInvalidInputFile;
}

platform::FileDialogRequest ParameterSetDialog(const TLoaderSettings& settings,
                                               const std::string& lastCfgFile,
                                               const std::string& programPath) {
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogMode::Open;
    request.defaultExtension = "ini";
    request.fileName = "*.ini";
    request.filter = "Configuration Files (*.ini)|*.ini|All Files (*.*)|*.*";
    if (!settings.FCfgCaption.empty()) {
        request.title = settings.FCfgCaption;
    }
    if (!settings.FCfgFilter.empty()) {
        request.filter = settings.FCfgFilter;
    }
    // A remembered file that is still readable opens the dialog on its folder and name; otherwise
    // the package or program folder is used with the *.ini pattern.
    if (!lastCfgFile.empty() && platform::IsReadableFile(lastCfgFile)) {
        request.initialFolder = platform::FolderPart(lastCfgFile);
        request.fileName = platform::FileNamePart(lastCfgFile);
    } else {
        request.initialFolder = platform::FolderPart(PackageOrProgramPath(programPath));
    }
    return request;
}

int ConvertParameterSet(TBootloaderFiles& files, const TLoaderSettings& settings,
                        std::string& lastCfgFile, const TConversionServices& services) {
    // Mode 0 turns conversion off; mode 2 drops every data section first so all files take the new
    // one; other modes fill only files without data.
    if (settings.FCfgMode == 0) {
        return kConversionDone;
    }
    if (settings.FCfgMode == 2) {
        for (TBootloaderFile& file : files) {
            if (file.HasData()) {
                file.ResetData();
            }
        }
    }
    // An empty file set also counts as all having data and returns done.
    bool allHaveData = true;
    for (const TBootloaderFile& file : files) {
        allHaveData = allHaveData && file.HasData();
    }
    if (allHaveData) {
        return kConversionDone;
    }

    std::string cfgFile = settings.FCfgFile;
    if (cfgFile.empty()) {
        std::optional<std::string> chosen =
            services.chooseFile(ParameterSetDialog(settings, lastCfgFile, services.programPath));
        if (!chosen) {
            return kConversionCancelled;
        }
        cfgFile = *chosen;
    }
    // This is checked after the file is chosen, so a missing converter is reported only after the
    // dialog.
    if (settings.FCfgPrg.empty()) {
        return kMsgNoConverter;
    }
    // Only a regular file reaches the identification check and the
    // converter: a folder or a named pipe is no parameter set.
    if (!platform::IsReadableFile(cfgFile) || !services.isConfigFile(cfgFile)) {
        return kMsgConfigFileInvalid;
    }
    if (platform::TempFolderWithin(kMaxPath).empty()) {
        return kMsgNoTempFolder;
    }
    // A name that is too long is removed by hand here because the guard does not exist yet; from
    // the guard on, every return removes the file.
    const std::string temp = platform::CreateTempFile("TVK", ".tmp");
    if (temp.empty() || temp.size() >= kMaxPath) {
        if (!temp.empty()) {
            platform::RemoveFile(temp);
        }
        return kMsgNoTempName;
    }
    TempFileGuard removeTemp(temp);

    services.runConverter(settings.FCfgPrg, {settings.FCfgPrg, cfgFile, temp});
    if (platform::CaughtTerminationSignal() != 0) {
        return kConversionCancelled; // the program is ending: nothing more is said
    }

    TBootloaderFile converted;
    converted.ResetData();
    converted.ResetFirmware();
    if (!converted.Load(temp) || !converted.HasData()) {
        return kMsgConfigFileInvalid;
    }
    // The file is remembered once the result loads, even if a merge below fails; merging stops at
    // the first failing file, and files merged before it keep the new data.
    lastCfgFile = cfgFile;
    for (TBootloaderFile& file : files) {
        if (!file.HasData() && !file.Merge(converted)) {
            return kMsgConfigFileInvalid;
        }
    }
    return kConversionDone;
}
