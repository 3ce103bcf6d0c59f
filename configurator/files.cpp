// The file commands: a new parameter set, opening and saving sets.
#include "configurator/main_form.h"
#include "paramset/parameter_block.h"

namespace zor {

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
    SetModified(false);
}

void TMainForm::OpenClick() {
    // Opening a parameter-set file comes with the file commands.
}

void TMainForm::SaveClick() {
    // Saving comes with the file commands.
}

void TMainForm::SaveAsClick() {
    // Saving under a new name comes with the file commands.
}

bool TMainForm::AskSaveChanges() {
    return true; // The save question comes with the file commands.
}

bool TMainForm::SaveParameterFile(const std::string& path) {
    (void)path; // Writing the file comes with the file commands.
    return false;
}

bool TMainForm::SaveParameterFileAs() {
    return false; // The save dialog comes with the file commands.
}

bool TMainForm::SaveCurrentFile() {
    return false; // Saving comes with the file commands.
}

bool TMainForm::OpenParameterFile(const std::string& path) {
    (void)path; // Reading the file comes with the file commands.
    return false;
}

bool TMainForm::OpenParameterFileDialog() {
    return false; // The open dialog comes with the file commands.
}

void TMainForm::OnDropFiles(const std::vector<std::string>& paths) {
    (void)paths; // Opening dropped files comes with the file commands.
}

} // namespace zor
