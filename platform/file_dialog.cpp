/*
 * Runs open and save dialogs through a replaceable service. RunFileDialog hands each request to
 * the service installed with SetFileDialogService, or else to a QFileDialog-backed service built
 * for that call. The Qt service turns the '|'-separated filter into name filters with
 * QtNameFilters, whose patterns also match letters in either case. It then sets mode, suffix,
 * folder and preset name before running the dialog modally. The installed service is one shared
 * pointer that is never deleted here.
 */
#include "platform/file_dialog.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {
namespace {

// Always yields at least one part: "a||b" gives "a", "", "b", a trailing separator gives a
// trailing empty part, and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// File names are case-sensitive here but were not where the files come
// from: FIRMWARE.BIN must show under "*.bin".
std::string CaseFreePattern(std::string_view pattern) {
    if (pattern == "*.*") {
        return "*";
    }
    std::string out;
    for (char c : pattern) {
        if (IsAsciiLetter(c)) {
            // Setting bit 0x20 lowercases an ASCII letter and clearing it uppercases it, so 'B'
            // becomes "[bB]" and "*.bin" becomes "*.[bB][iI][nN]".
            const char lower = static_cast<char>(c | 0x20);
            out += '[';
            out += lower;
            out += static_cast<char>(lower & ~0x20);
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string Trimmed(std::string_view text) {
    // Only spaces and tabs are stripped; text made only of them yields an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsPattern(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

class QtFileDialogService final : public FileDialogService {
public:
    std::optional<std::string> Run(const FileDialogRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow());
        if (!request.title.empty()) {
            dialog.setWindowTitle(ToQString(request.title));
        }
        QStringList filters;
        for (const std::string& filter : QtNameFilters(request.filter)) {
            filters << ToQString(filter);
        }
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // Show the descriptions as written, without the patterns.
            dialog.setOption(QFileDialog::HideNameFilterDetails);
        }
        if (!request.defaultExtension.empty()) {
            dialog.setDefaultSuffix(ToQString(request.defaultExtension));
        }
        if (request.mode == FileDialogMode::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
        }
        if (!request.initialFolder.empty()) {
            dialog.setDirectory(PathToQString(request.initialFolder));
        }
        // A preset holding '*' or '?' is left out rather than selected as a literal name.
        if (!request.fileName.empty() && !IsPattern(request.fileName)) {
            dialog.selectFile(PathToQString(request.fileName));
        }
        // The same dialog object is shown again after a refused choice; a cancel at any point
        // returns nothing.
        while (dialog.exec() == QDialog::Accepted) {
            const QStringList chosen = dialog.selectedFiles();
            if (chosen.isEmpty()) {
                return std::nullopt;
            }
            const QFileInfo info(chosen.front());
            // Only the first selected path counts. When noReadOnlyReturn is set, an existing file
            // that QFileInfo reports not writable is refused with a warning, while a new name
            // passes.
            if (request.noReadOnlyReturn && info.exists() && !info.isWritable()) {
                QMessageBox::warning(&dialog, dialog.windowTitle(),
                                     QStringLiteral("%1\nThis file is write-protected.\n"
                                                    "Choose another name.")
                                         .arg(info.fileName()));
                continue;
            }
            return PathFromQString(chosen.front());
        }
        return std::nullopt;
    }
};

// Null means the Qt dialogs; never deleted here.
FileDialogService* g_service = nullptr;

} // namespace

FileDialogService* SetFileDialogService(FileDialogService* service) {
    FileDialogService* old = g_service;
    g_service = service;
    // Returning the previous service lets a caller reinstall it afterwards, so replacements can
    // nest.
    return old;
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request) {
    if (g_service != nullptr) {
        return g_service->Run(request);
    }
    QtFileDialogService qt;
    return qt.Run(request);
}

std::vector<std::string> QtNameFilters(std::string_view filter) {
    std::vector<std::string> out;
    if (filter.empty()) {
        return out;
    }
    const std::vector<std::string_view> parts = Split(filter, '|');
    // Parts are read in pairs, description then patterns; with an odd count the last description
    // has no partner and is dropped. Example: "Ini (*.ini)|*.ini|All (*.*)|*.*" gives "Ini (*.ini)
    // (*.ini *.[iI][nN][iI])" and "All (*.*) (*)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            const std::string trimmed = Trimmed(pattern);
            if (trimmed.empty()) {
                continue;
            }
            // The pattern as written comes first: a save dialog gives the
            // typed name the extension of its type's first pattern.
            const std::string asWritten = trimmed == "*.*" ? std::string("*") : trimmed;
            const std::string anyCase = CaseFreePattern(trimmed);
            patterns += (patterns.empty() ? "" : " ") + asWritten;
            // A pattern without letters, such as "*", matches the same either way and is written
            // once.
            if (anyCase != asWritten) {
                patterns += ' ' + anyCase;
            }
        }
        // A pair whose patterns are all blank gives no filter at all.
        if (patterns.empty()) {
            continue;
        }
        out.push_back(Trimmed(parts[i]) + " (" + patterns + ")");
    }
    return out;
}

} // namespace platform
