// The file commands of ZOR's main window: a new parameter set, opening a
// parameter-set file (menu, tool button, a dropped file, a recent file, the
// command line), saving it, and the question whether unsaved changes are to
// be saved first.
//
// Files are read and written by paramset/; a save replaces the file complete
// or leaves it untouched. A save that fails is reported with the system's
// text under the file's name, and the set stays marked modified.
#include "platform/files.h"

#include "configurator/main_form.h"
#include "forms/zor_strings.h"
#include "library/error_box.h"
#include "paramset/parameter_block.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"
#include "platform/app_title.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"

#include <cerrno>
#include <utility>

namespace zor {
namespace {

// A file name as message texts carry it (Latin-1): what the file system's
// encoding cannot show in Latin-1 shows as "?".
std::string NameForMessage(const std::string& path) {
    return platform::FromQString(platform::PathToQString(path));
}

} // namespace

void TMainForm::NewClick() {
    if (FModified && !AskSaveChanges()) {
        return;
    }
    FDescriptionAutomatic = true;
    FAutoDescription.clear();
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    BlockToEditors(block);
    SelectLowestLevel();
    if (!FCurrentFile.empty()) {
        AddRecentFile(FCurrentFile);
    }
    SetCurrentFile("");
    FKeptContent = {};
    SetModified(false);
}

void TMainForm::OpenClick() {
    OpenParameterFileDialog();
}

void TMainForm::SaveClick() {
    CommitFocusedEditor();
    SaveCurrentFile();
}

void TMainForm::SaveAsClick() {
    CommitFocusedEditor();
    SaveParameterFileAs();
}

bool TMainForm::AskSaveChanges() {
    FSaveDeclined = false;
    if (!FModified) {
        return true;
    }
    const std::string text =
        FCurrentFile.empty()
            ? platform::LoadStr(forms::zsSaveChanges)
            : platform::ReplaceFirstPercentS(platform::LoadStr(forms::zsSaveChangesToFile),
                                             NameForMessage(platform::FileNamePart(FCurrentFile)));
    switch (platform::ShowMessageBox({text, platform::ApplicationTitle(),
                                      platform::MessageIcon::Question,
                                      platform::MessageButtons::YesNoCancel})) {
    case platform::MessageAnswer::Yes:
        return SaveCurrentFile();
    case platform::MessageAnswer::No:
        FSaveDeclined = true;
        SetModified(false);
        return true;
    default:
        return false;
    }
}

bool TMainForm::OpenParameterFile(const std::string& path) {
    if (!AskSaveChanges()) {
        return false;
    }
    // A folder, a pipe or a device is never opened: reading it could block
    // or wake a device.
    paramset::ParameterSet set;
    paramset::KeptContent kept;
    if (!platform::IsRegularFile(path) || !paramset::ReadParameterFile(set, path, kept)) {
        ShowError(platform::LoadStr(forms::zsInvalidConfigurationFile), "");
        return false;
    }
    if (!BlockToEditors(set.Block)) {
        NewClick();
        return false;
    }
    SelectLowestLevel();
    if (!FCurrentFile.empty()) {
        AddRecentFile(FCurrentFile);
    }
    SetCurrentFile(platform::AbsolutePath(path));
    FKeptContent = std::move(kept);
    SetModified(false);
    return true;
}

bool TMainForm::OpenParameterFileDialog() {
    if (!AskSaveChanges()) {
        return false;
    }
    const std::optional<std::string> chosen = platform::RunFileDialog(OpenDialog);
    if (!chosen) {
        if (FSaveDeclined) {
            SetModified(true);
        }
        return false;
    }
    // The next dialog starts at this choice.
    OpenDialog.fileName = *chosen;
    OpenDialog.initialFolder = platform::FolderPart(*chosen);
    return OpenParameterFile(*chosen);
}

void TMainForm::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty() || !AskSaveChanges()) {
        return;
    }
    const bool declined = FSaveDeclined;
    bool opened = false;
    for (std::size_t i = 0; i < paths.size() && !opened; ++i) {
        // Files before the last that do not read are passed over silently;
        // the last one is reported when it does not open.
        if (i + 1 < paths.size()) {
            paramset::ParameterSet scratch;
            if (!platform::IsRegularFile(paths[i]) ||
                !paramset::ReadParameterFile(scratch, paths[i])) {
                continue;
            }
        }
        opened = OpenParameterFile(paths[i]);
    }
    if (!opened && declined) {
        SetModified(true);
    }
}

bool TMainForm::SaveParameterFile(const std::string& path) {
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    if (EditorsToBlock(block)) {
        BlockToEditors(block); // the editors show the values as stored
    }
    errno = 0;
    if (!paramset::WriteParameterFile(block, path, FKeptContent)) {
        const int error = errno != 0 ? errno : EIO;
        ShowSystemError(error, NameForMessage(path));
        return false;
    }
    SetCurrentFile(platform::AbsolutePath(path));
    SetModified(false);
    return true;
}

bool TMainForm::SaveParameterFileAs() {
    SaveDialog.fileName = FCurrentFile.empty() ? std::string("*.ini") : FCurrentFile;
    const std::optional<std::string> chosen = platform::RunFileDialog(SaveDialog);
    if (!chosen) {
        return false;
    }
    return SaveParameterFile(*chosen);
}

bool TMainForm::SaveCurrentFile() {
    return FCurrentFile.empty() ? SaveParameterFileAs() : SaveParameterFile(FCurrentFile);
}

} // namespace zor
