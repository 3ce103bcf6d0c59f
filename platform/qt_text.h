// Texts that cross into Qt. The programs count texts in bytes (files, the
// box and the string tables are Latin-1), so every text becomes a QString
// through Latin-1 and back; a character Qt holds beyond Latin-1 comes back
// as '?'. Paths are bytes of the file system's encoding instead, so that a
// file name chosen in a dialog opens again.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view latin1);
std::string FromQString(const QString& text);

QString PathToQString(std::string_view path);
std::string PathFromQString(const QString& path);

} // namespace platform
