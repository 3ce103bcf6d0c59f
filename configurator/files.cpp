// The file commands of ZOR's main window: a new parameter set, opening a
// parameter-set file (menu, tool button, a dropped file, a recent file, the
// command line), saving it, and the question whether unsaved changes are to
// be saved first.
//
// Files are read and written by paramset/; a save replaces the file complete
// or leaves it untouched. A save that fails is reported under the file's
// name, with what stands there when it is no regular file (a folder, a pipe,
// a device) and the system's text otherwise; the set stays marked modified.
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
#include "platform/system_error.h"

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

TMainForm::TSaveQuestion::TSaveQuestion(TMainForm& form)
    : form_(form), agreed_(form.AskSaveChanges()), declined_(form.FSaveDeclined),
      setsTaken_(form.FSetsTaken) {}

TMainForm::TSaveQuestion::~TSaveQuestion() {
    if (agreed_ && declined_ && form_.FSetsTaken == setsTaken_) {
        form_.SetModified(true);
    }
}

void TMainForm::TakeSet(const std::string& file, paramset::KeptContent kept) {
    ++FSetsTaken;
    FKeptContent = std::move(kept);
    SelectLowestLevel();
    if (!FCurrentFile.empty()) {
        AddRecentFile(FCurrentFile);
    }
    SetCurrentFile(file);
    SetModified(false);
}

void TMainForm::NewClick() {
    const TSaveQuestion question(*this);
    if (!question.Agreed()) {
        return;
    }
    FDescriptionAutomatic = true;
    FAutoDescription.clear();
    paramset::ParameterBlock block;
    paramset::InitParameterBlock(block);
    BlockToEditors(block);
    TakeSet("", {});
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
    const TSaveQuestion question(*this);
    if (!question.Agreed()) {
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
    TakeSet(platform::AbsolutePath(path), std::move(kept));
    return true;
}

bool TMainForm::OpenParameterFileDialog() {
    const TSaveQuestion question(*this);
    if (!question.Agreed()) {
        return false;
    }
    const std::optional<std::string> chosen = platform::RunFileDialog(OpenDialog);
    if (!chosen) {
        return false;
    }
    // The next dialog starts at this choice.
    OpenDialog.fileName = *chosen;
    OpenDialog.initialFolder = platform::FolderPart(*chosen);
    return OpenParameterFile(*chosen);
}

void TMainForm::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    const TSaveQuestion question(*this);
    if (!question.Agreed()) {
        return;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Files before the last that do not read are passed over silently;
        // the last one is reported when it does not open.
        if (i + 1 < paths.size()) {
            paramset::ParameterSet scratch;
            if (!platform::IsRegularFile(paths[i]) ||
                !paramset::ReadParameterFile(scratch, paths[i])) {
                continue;
            }
        }
        if (OpenParameterFile(paths[i])) {
            return;
        }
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
        ShowError(platform::FileWriteErrorText(path, error), NameForMessage(path));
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
