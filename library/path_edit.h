// A path shown in a line edit keeps its bytes. A file name need not be valid
// UTF-8, and a QString cannot hold such bytes (QFile::decodeName replaces
// them), so the bytes are kept beside the edit: as long as the user has not
// changed the text, the path read back is the one that was shown.
#pragma once

#include <QLineEdit>
#include <string>

// Shows path in edit and keeps its bytes.
void ShowPath(QLineEdit& edit, const std::string& path);

// The path shown: the bytes given to ShowPath while the text is still the
// one shown then, else the text in the file system's encoding.
std::string ShownPath(const QLineEdit& edit);
