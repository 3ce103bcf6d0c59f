// Texts that cross into Qt. The programs count texts in bytes (files, the
// box and the string tables are Latin-1), so every text becomes a QString
// through Latin-1 and back; a character Qt holds beyond Latin-1 comes back
// as '?'. Paths are bytes of the file system's encoding instead, so that a
// file name chosen in a dialog opens again.
#pragma once

#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view latin1);
std::string FromQString(const QString& text);

QString PathToQString(std::string_view path);
std::string PathFromQString(const QString& path);

// The path of a local file's URL (file:///...) as the file system's bytes:
// the URL's percent-encoded path decoded byte for byte, so that a name that
// is no UTF-8 comes back as it stands on the disk. A host other than
// "localhost" stands before the path as "//host", as QUrl::toLocalFile
// writes it. Empty for a URL that names no local file.
std::string PathFromLocalFileUrl(const QUrl& url);

} // namespace platform
