/*
 * Stores a path's raw bytes and its shown text as dynamic properties of the line edit. ShownPath
 * returns those bytes only while the edit's text still equals the stored text.
 */
#include "library/path_edit.h"

#include "platform/qt_text.h"

#include <QByteArray>
#include <QVariant>

namespace {

constexpr const char* kBytesProperty = "zorPathBytes";
constexpr const char* kShownProperty = "zorPathShown";

} // namespace

void ShowPath(QLineEdit& edit, const std::string& path) {
    const QString text = platform::PathToQString(path);
    edit.setProperty(kBytesProperty, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    edit.setProperty(kShownProperty, text);
    edit.setText(text);
}

std::string ShownPath(const QLineEdit& edit) {
    const QVariant shown = edit.property(kShownProperty);
    // Invalid when ShowPath never ran on this edit; any change by the user makes the two texts
    // differ.
    if (shown.isValid() && shown.toString() == edit.text()) {
        const QByteArray bytes = edit.property(kBytesProperty).toByteArray();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return platform::PathFromQString(edit.text());
}
