// Open and save dialogs as a replaceable service. Production runs
// QFileDialog; tests install a scripted fake (tests/support/fake_dialogs.h)
// that records every dialog and answers it with a path or a cancel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title; // empty: the dialog's own title
    // Pairs of description and patterns, all separated by '|', patterns
    // separated by ';': "Configuration Files (*.ini)|*.ini|All Files (*.*)|*.*".
    std::string filter;
    std::string defaultExtension; // without the dot; added to a name without one
    std::string initialFolder;    // empty: the dialog's choice
    // The preset name; a name with '*' or '?' is a pattern, not a preset.
    std::string fileName;
    bool fileMustExist = false;    // only an existing file is accepted
    bool overwritePrompt = false;  // ask before choosing an existing file to save
    bool noReadOnlyReturn = false; // a file that cannot be written is refused
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Runs the dialog modally; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> Run(const FileDialogRequest& request) = 0;
};

// Installs service (null restores the Qt dialogs) and returns the one it
// replaced (null for the Qt dialogs). GUI thread only.
FileDialogService* SetFileDialogService(FileDialogService* service);

// Runs a dialog through the installed service.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request);

// The filter turned into Qt name filters, one per pair: the description,
// then the patterns in parentheses, each as written and again with letters
// matched in either case ("*.ini" -> "*.ini *.[iI][nN][iI]"), and "*.*" as
// "*". A trailing description without patterns is dropped.
std::vector<std::string> QtNameFilters(std::string_view filter);

} // namespace platform
