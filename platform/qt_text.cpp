/*
 * Converts between std::string and QString. Ordinary text maps one byte to one character through
 * Latin-1, and paths go through QFile's file-name encoding. Local file URLs become the raw bytes
 * of their path.
 */
#include "platform/qt_text.h"

#include <QByteArray>
#include <QFile>

namespace platform {

QString ToQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

std::string FromQString(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PathToQString(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQString(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string PathFromLocalFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return {};
    }
    // The fully encoded path is plain ASCII, and percent-decoding it gives each byte as written:
    // %E9 becomes the single byte 0xE9.
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host(QUrl::FullyEncoded);
    // A host of "localhost", in any letter case, counts as no host.
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        bytes.prepend(("//" + host).toLatin1());
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace platform
